// A flat sheet built as far as its domains, a thin-area manager on it for a reference size and a
// width limit of the test's, and the checks that every thin-area test runs after each edit: every
// live area passes its consistency check, and the manager's tables by edge and by domain equal a
// scan of its areas.
#pragma once

#include "BuiltTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

// The base manager with a fixed reference size and width limit, no bad area, and its protected
// lookups opened to the tests.
class TestAreaManager : public VyrQelTopAreaManager
{
public:
  TestAreaManager(VyrQelTopManagerAlgorithms* algorithms, double reference, double width)
      : VyrQelTopAreaManager(algorithms),
        _Reference(reference)
  {
    _WidthLimit = width;
  }
  double GetReferenceSize() const override { return _Reference; }
  unsigned char IsAreaBad(VyrQelTopArea*) override { return 0; }
  void SetWidthLimit(double width) { _WidthLimit = width; }
  void SetCollapseMode(int mode) { _CollapseMode = mode; }
  using VyrQelTopAreaManager::AdjustRadialConnection;
  using VyrQelTopAreaManager::CheckAreasOverlapping;
  using VyrQelTopAreaManager::DeleteArea;
  using VyrQelTopAreaManager::FindRadialConnectionType;
  using VyrQelTopAreaManager::GetAreasOnContour;
  using VyrQelTopAreaManager::GetAreasOnOtherContour;
  using VyrQelTopAreaManager::InsertAreaInList;

private:
  double _Reference;
};

using Point = std::array<double, 3>;

struct ThinSheet
{
  ThinSheet(VyrBody_var body, double reference, double width)
      : built(body, reference),
        areas(&built.algorithms, reference, width)
  {
    ready = SUCCEEDED(built.built) && SUCCEEDED(areas.Initialize(nullptr)) && Domain();
  }

  VyrQelTopManager& Manager() { return built.Manager(); }

  VyrQelTopDomain* Domain(int rank = 0)
  {
    for (VyrQelTopDomain* domain = Manager().GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive() && rank-- == 0)
        return domain;
    return nullptr;
  }

  // The use, in the first active contour of the domain, of the straight edge between two points.
  VyrQelTopEdgeUse* UseBetween(const Point& a, const Point& b, int rank = 0) { return UseIn(Domain(rank), a, b); }

  // The use, in a contour of a domain, of the straight edge between two points.
  static VyrQelTopEdgeUse* UseIn(VyrQelTopDomain* domain, const Point& a, const Point& b)
  {
    for (int c = 0; domain && c < domain->GetNumberOfContour(); ++c)
    {
      VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
      for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        use->GetEdge()->GetCurrentVertices(start, end);
        const Point s = Coordinates(start);
        const Point e = Coordinates(end);
        if ((Near(s, a) && Near(e, b)) || (Near(s, b) && Near(e, a)))
          return use;
      }
    }
    return nullptr;
  }

  // The position at a point of a straight edge, carrying the edge's vertex at its ends.
  static VyrQelTopPositionOnArea At(VyrQelTopEdgeUse* use, const Point& point)
  {
    VyrQelTopEdge* edge = use->GetEdge();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    const double abscissa = Distance(Coordinates(start), point);
    const double length = edge->GetLengthOnTess();
    VyrQelTopVertex* vertex = abscissa < 1e-9 ? start : std::fabs(length - abscissa) < 1e-9 ? end : nullptr;
    return VyrQelTopPositionOnArea(use, abscissa, vertex, 0);
  }

  // A new area with side 1 from a to b on use1 and side 2 from c to d on use2.
  VyrQelTopArea* Area(VyrQelTopEdgeUse* use1, const Point& a, const Point& b, VyrQelTopEdgeUse* use2,
                      const Point& c, const Point& d, int wideAngle = 0)
  {
    VyrQelTopPositionOnArea p1 = At(use1, a);
    VyrQelTopPositionOnArea p2 = At(use1, b);
    VyrQelTopPositionOnArea p3 = At(use2, c);
    VyrQelTopPositionOnArea p4 = At(use2, d);
    return areas.CreateArea(&p1, &p2, &p3, &p4, wideAngle);
  }

  static Point Coordinates(const VyrQelTopVertex* vertex)
  {
    Point xyz{0.0, 0.0, 0.0};
    vertex->GetCoor(xyz.data());
    return xyz;
  }
  static Point Coordinates(VyrQelTopPositionOnArea* position)
  {
    Point xyz{0.0, 0.0, 0.0};
    position->GetCoor(xyz.data());
    return xyz;
  }
  static double Distance(const Point& a, const Point& b)
  {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  }
  static bool Near(const Point& a, const Point& b) { return Distance(a, b) < 1e-6; }

  VyrTestBuiltTopology built;
  TestAreaManager areas;
  bool ready = false;
};

// The areas of the manager's list, newest first.
inline std::vector<VyrQelTopArea*> AreasOf(const VyrQelTopAreaManager& manager)
{
  std::vector<VyrQelTopArea*> list;
  for (VyrQelTopArea* area = manager.GetFirstArea(); area; area = area->GetNextArea())
    list.push_back(area);
  return list;
}

inline std::vector<VyrQelTopArea*> LiveAreasOf(const VyrQelTopAreaManager& manager)
{
  std::vector<VyrQelTopArea*> live;
  for (VyrQelTopArea* area : AreasOf(manager))
    if (!area->IsDeleted())
      live.push_back(area);
  return live;
}

// Every live area passes its consistency check.
inline ::testing::AssertionResult AreasAreSound(const VyrQelTopAreaManager& manager)
{
  std::ostringstream problems;
  for (VyrQelTopArea* area : LiveAreasOf(manager))
    if (area->Check(0) != S_OK)
      problems << "area " << area->GetTag() << " fails its check\n";
  const std::string text = problems.str();
  return text.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << text;
}

// The manager's tables equal a scan of its areas: each area is listed once on each edge a side of
// it lies on and nowhere else, once in its domain's list and in no other; the list runs both ways
// and counts what the manager counts.
inline ::testing::AssertionResult TablesMatchScan(VyrQelTopAreaManager& manager, VyrQelTopManager& topology)
{
  std::ostringstream problems;
  const std::vector<VyrQelTopArea*> areas = AreasOf(manager);
  if (static_cast<int>(areas.size()) != manager.GetNumberArea())
    problems << areas.size() << " areas listed, " << manager.GetNumberArea() << " counted\n";
  for (std::size_t i = 0; i < areas.size(); ++i)
  {
    const VyrQelTopArea* before = i == 0 ? nullptr : areas[i - 1];
    if (areas[i]->GetPrev() != before)
      problems << "area " << areas[i]->GetTag() << " has the wrong previous area\n";
  }
  for (VyrQelTopEdge* edge = topology.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    const VyrQelArrayOfPtr* list = manager.GetAreasOnEdge(edge);
    for (VyrQelTopArea* area : areas)
    {
      const int expected = area->IsOnEdge(edge) ? 1 : 0;
      int listed = 0;
      if (list)
        for (void* entry : *list)
          listed += entry == area ? 1 : 0;
      if (listed != expected)
        problems << "area " << area->GetTag() << " listed " << listed << " times on edge " << edge->GetTag()
                 << ", expected " << expected << "\n";
    }
    if (list)
      for (void* entry : *list)
        if (std::find(areas.begin(), areas.end(), entry) == areas.end())
          problems << "edge " << edge->GetTag() << " lists an area the manager does not hold\n";
  }
  for (const auto& entry : *manager.GetDomainsMap())
  {
    const auto* list = static_cast<const VyrQelArrayOfPtr*>(entry.value);
    for (VyrQelTopArea* area : areas)
    {
      const int expected = area->GetDomain() == entry.key ? 1 : 0;
      int listed = 0;
      if (list)
        for (void* item : *list)
          listed += item == area ? 1 : 0;
      if (listed != expected)
        problems << "area " << area->GetTag() << " listed " << listed << " times in a domain, expected "
                 << expected << "\n";
    }
    if (list)
      for (void* item : *list)
        if (std::find(areas.begin(), areas.end(), item) == areas.end())
          problems << "a domain lists an area the manager does not hold\n";
  }
  const std::string text = problems.str();
  return text.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << text;
}

#define ExpectAreasSound(sheet)                                     \
  do                                                                \
  {                                                                 \
    EXPECT_TRUE(AreasAreSound((sheet).areas));                      \
    EXPECT_TRUE(TablesMatchScan((sheet).areas, (sheet).Manager())); \
    ExpectTopologySound((sheet).Manager());                         \
  } while (false)
