// The work feature on which the recognisers build their candidates: a ring of faces in its base
// skin (a closed fillet, a U-shaped fillet, the faces around an inner loop), the summit that the
// ring encloses, the edges that bound the search and the ring's inner wire. Its context and type
// words record which recogniser made it and which took it.
#pragma once

#include "VyrQelTopFeature.h"

class VyrQelMapUIntToPtr;

class VyrQelTopFeatureWork : public VyrQelTopFeature
{
public:
  VyrQelTopFeatureWork(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeatureWork() override;

  // The base initialisation, then the bounding-edge list (no duplicates).
  HRESULT Initialize() override;
  // Deletes the internal wire and the bounding edges, then does what the base does.
  void Remove() override;
  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureTypeWork; }
  VyrQelListOfTopologicalObject* GetListOfBoundingEdges() const override { return _BoundingEdges.get(); }
  void Dump() const override;

  VyrQelTopWire* GetInternalWire() const { return _InternalWire.get(); }
  // Appends the non-null edges of the list that are not there yet.
  void SetListOfBoundingEdges(const VyrQelListOfTopologicalObject* edges);
  // Keeps a copy of the wire; E_FAIL for a null wire or one without edge.
  HRESULT SetInternalWire(const VyrQelTopWire* wire);

  // Floods from the edges over the topology's faces, ring by ring (at most maxRings), across the
  // ring skin and the bounding edges; when the flood closes on at least one face, they become the
  // summit. The scratch list is the caller's, shared by the calls of one run.
  HRESULT ComputeSummit(VyrQelTopSkin* ring, const VyrQelListOfTopologicalObject* edges,
                        VyrQelListOfTopologicalObject* scratch, unsigned char& found, int maxRings);
  // The summit of a 3D hole: the connected group of faces reached from the skin across the
  // blocking edges.
  HRESULT Compute3DSummit(VyrQelTopSkin* skin, VyrQelListOfTopologicalObject& blockingEdges,
                          VyrQelListOfTopologicalObject& edges, VyrQelMapUIntToPtr& faceGroups,
                          unsigned char& computed);

private:
  std::unique_ptr<VyrQelListOfTopologicalObject> _BoundingEdges;
  std::unique_ptr<VyrQelTopWire> _InternalWire;
};
