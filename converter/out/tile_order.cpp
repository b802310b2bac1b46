/*
 * Sorts and filters indices, not the sections themselves: layingOrder ranks them by spacing group,
 * and oneSectionPerTileFile keeps, from whatever order it is given, the first index of each exact
 * sourceFile string.
 */
#include "tile_order.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <string>

std::vector<size_t> layingOrder(const std::vector<SourceSection>& sections) {
  std::vector<size_t> bySpacing(sections.size());
  std::iota(bySpacing.begin(), bySpacing.end(), 0);
  std::stable_sort(bySpacing.begin(), bySpacing.end(), [&](size_t a, size_t b) {
    return sections[a].cellYdimensionDeg < sections[b].cellYdimensionDeg;
  });
  // Groups from the finest spacing up, each reaching 1 % beyond its finest;
  // rank 0 is the finest group.
  std::vector<size_t> rank(sections.size(), 0);
  // Ranks are whole numbers because a 1 % tolerance inside the comparison would not be transitive,
  // which std::stable_sort needs.
  size_t group = 0;
  double groupStart = 0;
  for (size_t i = 0; i < bySpacing.size(); ++i) {
    const double spacing = sections[bySpacing[i]].cellYdimensionDeg;
    if (i == 0) {
      groupStart = spacing;
    } else if (!(spacing <= groupStart * 1.01)) {
      // Measured from the group's finest: 1.000, 1.009, 1.018 puts the third in a new group,
      // though it is within 1 % of the second.
      ++group;
      groupStart = spacing;
    }
    rank[bySpacing[i]] = group;
  }
  std::vector<size_t> order(sections.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank[a] > rank[b]; });
  return order;
}

std::vector<size_t> oneSectionPerTileFile(const std::vector<SourceSection>& sections,
                                          const std::vector<size_t>& order) {
  std::vector<size_t> first;
  std::set<std::string> named;
  for (size_t i : order)
    if (named.insert(sections[i].sourceFile).second) first.push_back(i);
  return first;
}
