// The operator that forces a decision at a long double edge covered by thin areas, instead of
// leaving the strip to the chain operators. For the edge it gathers, on each of its two uses, the
// edges that face it across the thin areas and the positions across from its two end vertices;
// then it cuts the facing edges there, inactivates the edge itself, or inactivates the facing
// edges of the side that widths and angles between faces choose. The driver creates it with the
// others; no step list names it.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopAreaOperOnEdge.h"
#include "VyrResult.h"

class VyrQelMapPtrToPtr;
class VyrQelTopAreaSimplificationStep;
class VyrQelTopPositionOnArea;

class VyrQelTopAreaOperForceSimplifyEdge : public VyrQelTopAreaOperOnEdge
{
public:
  static constexpr int kOperatorType = 4;

  // What faces the edge on one of its uses.
  struct Side
  {
    VyrQelListOfTopologicalObject facing{1};
    double distance[2] = {-1.0, -1.0};  // at the first and at the second vertex
    VyrQelTopPositionOnArea* position[2] = {nullptr, nullptr};
  };

  VyrQelTopAreaOperForceSimplifyEdge();
  ~VyrQelTopAreaOperForceSimplifyEdge() override;
  VyrQelTopAreaOperForceSimplifyEdge(const VyrQelTopAreaOperForceSimplifyEdge&) = delete;
  VyrQelTopAreaOperForceSimplifyEdge& operator=(const VyrQelTopAreaOperForceSimplifyEdge&) = delete;

  // E_INVALIDARG without manager or edge; binds the edge, empties the modified lists and sets the
  // reference width to the minimum size. The sides stay as IsToTreat found them.
  HRESULT Reset(void* object) override;
  int SizeOf() const override { return static_cast<int>(sizeof(*this)); }
  // Every active, external and double edge, unless the step's first parameter has bit 0x10.
  void InitListToSimplify(VyrQelTopAreaSimplificationStep* step, VyrQelMapPtrToPtr& candidates) override;
  // A long inactivable edge covered by thin areas with something facing it; key is its length.
  bool IsToTreat(void* object, double& key, int flag) override;
  HRESULT Execute() override;

  // The sides of the edge, one per use.
  HRESULT ComputeSides(VyrQelTopEdge* edge);
  // The side to simplify (0 or 1) or -1; angles receives the mean angles between the faces of the
  // sides' facing edges, fixed the lengths of those that cannot be inactivated.
  int ChooseSide(double angles[2], double fixed[2]);
  // Cuts the facing edges of a side across from the edge's ends; created tells whether a vertex
  // was made.
  HRESULT CutFacingEdges(int side, bool& created);
  double GetSideWidth(const VyrQelListOfTopologicalObject& edges);
  double GetSideAngle(const VyrQelListOfTopologicalObject& edges, double width);
  // 1 when chain b goes (a holds an edge locked for the run, or b is not longer), 0 when chain a
  // goes, -1 without a measure.
  int CompareChains(const VyrQelListOfTopologicalObject& a, const VyrQelListOfTopologicalObject& b);

  const Side& GetSide(int i) const { return _Sides[i]; }
  double GetReferenceWidth() const { return _ReferenceWidth; }

private:
  double _ReferenceWidth = 0.0;
  Side _Sides[2];
};
