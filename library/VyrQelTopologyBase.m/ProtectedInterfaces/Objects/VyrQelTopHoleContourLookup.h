// While one lives, VyrQelTopManager::GetHoleContourContaining answers for its manager from a table
// of the hole contour of every edge, built in one walk over the faces on the first question of each
// mode, instead of walking every face on each question: a plate of many holes is walked once, not
// once an edge. Its answers are the walk's, in the same order (the first face made from a hole that
// holds the edge), as long as the topology does not change while it lives: open one around a run of
// questions only, and change nothing until it ends. Lookups nest; each belongs to the thread that
// opened it.
#pragma once

#include <utility>
#include <vector>

class VyrQelTopEdge;
class VyrQelTopFaceContour;
class VyrQelTopManager;

class VyrQelTopHoleContourLookup
{
public:
  explicit VyrQelTopHoleContourLookup(VyrQelTopManager& manager);
  ~VyrQelTopHoleContourLookup();

  VyrQelTopHoleContourLookup(const VyrQelTopHoleContourLookup&) = delete;
  VyrQelTopHoleContourLookup& operator=(const VyrQelTopHoleContourLookup&) = delete;

  // The innermost lookup open on this thread for the manager; null when none.
  static VyrQelTopHoleContourLookup* Of(const VyrQelTopManager* manager);

  // The first hole contour that holds the edge as a component (current false) or among the current
  // edges of its components (current true); null when none.
  VyrQelTopFaceContour* Find(const VyrQelTopEdge* edge, bool current);

private:
  void Build(bool current);

  VyrQelTopManager& _manager;
  VyrQelTopHoleContourLookup* _outer;
  bool _built[2] = {false, false};
  // Sorted by edge, one entry an edge: a flat table searched by halves, which keeps the entries of a
  // plate of many holes together in memory rather than in one heap block each.
  std::vector<std::pair<const VyrQelTopEdge*, VyrQelTopFaceContour*>> _contours[2];
};
