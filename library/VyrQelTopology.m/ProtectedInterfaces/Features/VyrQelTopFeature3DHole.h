// A 3D hole: a hole through or into a solid, seen as a chain of revolutes around one axis
// (cylinders, cones, fillets, flat rings, spheres). It keeps copies of its main boundary wires
// (the rims that go around the axis: two for a through hole, one for a blind one), its revolutes
// in order from the reference end (the side of its widest rim) and its axis.
//
// The static tests serve the recognition, the meshing services and the 3D-hole rules. They answer
// through a flag with S_OK; negative answers are not errors.
#pragma once

#include "VyrQelList.h"
#include "VyrQelTopFeature.h"

class VyrQelTopFeatureRevolute;
class VyrQelTopFeatureWork;

class VyrQelTopFeature3DHole : public VyrQelTopFeature
{
public:
  VyrQelTopFeature3DHole(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head, std::uint32_t key);
  ~VyrQelTopFeature3DHole() override;

  VyrQelTopFeatureType GetFeatureType() const override { return VyrQelTopFeatureType3DHole; }
  void Dump() const override;
  // The suppression rules, then the mesh rules, then the volatile mesh rules of the rule set.
  HRESULT GetRules(VyrQelList<VyrIQelRule>& rules) override;
  // Whether a rule's selection takes the largest diameter of the hole's revolutes.
  int IsInScope(VyrQelList<VyrIQelRule> rules) override;

  // Point first, then direction. SetAxis stores both unchanged; E_FAIL for a null point (nothing
  // stored) or a null direction (the point kept).
  HRESULT GetAxis(double point[3], double direction[3]) const;
  HRESULT SetAxis(const double point[3], const double direction[3]);
  HRESULT SetBoundaryWires(const VyrQelList<VyrQelTopWire>* wires);
  const VyrQelList<VyrQelTopWire>& GetBoundaryWires() const { return _BoundaryWires; }
  // An empty list changes nothing.
  void SetElementaryFeatures(const VyrQelList<VyrQelTopFeature>* features);
  int GetNbElementaryFeatures() const { return _ElementaryFeatures.Size(); }
  HRESULT GetElementaryFeature(const int& index, VyrQelTopFeature*& feature) const;
  const VyrQelList<VyrQelTopFeature>& GetElementaryFeatures() const { return _ElementaryFeatures; }
  // Deletes the revolutes the hole is made of from the feature manager, which comes before the
  // hole's own deletion wherever its faces go; the list is left empty.
  void DeleteElementaryFeatures();
  // The largest maximum diameter of the revolutes; -DBL_MAX without any.
  double GetLargestDiameter() const;

  // Whether the wire, projected on the plane through the point normal to the direction, encloses
  // the point. A null direction accepts every wire; S_FALSE for a wire of fewer than 3 points.
  static HRESULT IsAMainBoundary(const VyrQelTopWire* wire, const double point[3], const double direction[3],
                                 unsigned char& isMain);
  static HRESULT HasAMainBoundary(VyrQelTopFeatureRevolute* revolute, const double point[3],
                                  const double direction[3], unsigned char& has);
  // Whether the revolute's faces leave their inner edges away from the axis. The edges that carry
  // the topology's current edge key are passed over.
  static HRESULT IsExternalRevolute(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeatureRevolute* revolute,
                                    const double point[3], const double direction[3], unsigned char& isExternal,
                                    unsigned char firstEdgeOnly);
  // Whether a flat ring touching a main rim of the hole leaves the hole open.
  static HRESULT IsEmptyHole(VyrQelTopSkin* holeSkin, VyrQelTopFeatureRevolute* revolute, const double point[3],
                             const double direction[3], unsigned char& isEmpty);
  static HRESULT IsThinRevolute(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopFeatureRevolute* revolute,
                                unsigned char& isThin);

  // Checks a group of revolutes as a candidate hole, reduces and orders it, and gives copies of
  // its main boundaries (the caller owns them).
  static HRESULT Check3DHoleValidity(VyrQelTopFeatureWork* work, VyrQelTopManagerAlgorithms* algorithms,
                                     VyrQelList<VyrQelTopFeatureRevolute>* revolutes,
                                     VyrQelList<VyrQelTopWire>& boundaryWires, unsigned char& valid);

private:
  static HRESULT ComputeUniqueHole(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                                   const VyrQelTopWire* wire, VyrQelList<VyrQelTopFeatureRevolute>* revolutes,
                                   unsigned char& changed);
  static HRESULT OrganizeHole(VyrQelTopFeature* work, VyrQelTopManagerAlgorithms* algorithms,
                              VyrQelList<VyrQelTopFeatureRevolute>* revolutes, VyrQelList<VyrQelTopWire>* mainWires,
                              const double point[3], const double direction[3]);
  static HRESULT TruncateHole(VyrQelTopManagerAlgorithms* algorithms, VyrQelTopSkin* skin,
                              VyrQelList<VyrQelTopFeatureRevolute>* revolutes, const double point[3],
                              const double direction[3], unsigned char& truncated);
  void DeleteBoundaryWires();

  VyrQelList<VyrQelTopWire> _BoundaryWires;  // owned copies
  VyrQelList<VyrQelTopFeature> _ElementaryFeatures;
  double _AxisDirection[3] = {0.0, 0.0, 0.0};
  double _AxisPoint[3] = {0.0, 0.0, 0.0};
};
