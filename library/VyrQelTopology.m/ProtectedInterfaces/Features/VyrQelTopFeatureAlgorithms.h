// The driver of feature recognition: given the feature manager of a topology and a request mask,
// runs the recognisers of the requested families in one fixed order, settles the conflicts between
// families at fixed points of that order, and prints the totals and the feature lists.
//
// Made by the compute-features operator for one run: Initialize, Build, destroyed. The features
// it creates stay in the feature manager.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelTopFeature.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelHashPTab;
class VyrQelTopFeatureManager;

// The request mask of recognition: which families to recognise. It is stored with the
// compute-features operator in the topology stream, so the values are fixed; 0x10 is unused.
// These are not the feature type bits (`VyrQelTopFeatureType`).
enum class VyrQelTopFeatureRequest : std::uint32_t
{
  Bead = 0x1,
  HalfBead = 0x2,
  InternalContour = 0x4,
  FilletLoop = 0x8,
  Hole3D = 0x20,  // with the revolutes it is made of
  Logo = 0x40,
  Flange = 0x80,
  FlangeHole = 0x100,
  Dart = 0x200,
  RibFilletTriTangent = 0x400,
  RibFilletBiTangent = 0x800,
  FilletToRemove = 0x1000,
};

class VyrQelTopFeatureAlgorithms
{
public:
  VyrQelTopFeatureAlgorithms();
  virtual ~VyrQelTopFeatureAlgorithms();
  VyrQelTopFeatureAlgorithms(const VyrQelTopFeatureAlgorithms&) = delete;
  VyrQelTopFeatureAlgorithms& operator=(const VyrQelTopFeatureAlgorithms&) = delete;

  // Keeps both and orients the faces of a sheet (ComputeOrientation); E_FAIL for a null manager.
  HRESULT Initialize(VyrQelTopFeatureManager* manager, std::uint32_t request);
  // The recognition sequence with its traces; S_OK at once for an empty request.
  HRESULT Build();
  // The recognition sequence alone.
  HRESULT ComputeFeatures();

  VyrQelTopFeatureManager* GetFeatureManager() const { return _Manager; }
  std::uint32_t GetRequest() const { return _Request; }
  VyrQelTopManagerAlgorithms* GetTopManagerAlgorithms() const;
  // +1 or -1 for each active face of a sheet whose faces were oriented.
  const VyrQelMapPtrToInt& GetFaceOrientations() const { return _Orientations; }

  // The faces shared by two solids of the body (asked for 3D holes on a solid).
  HRESULT IdentifyInternalFaces(VyrQelHashPTab& faces) const;
  // Orients each connected set of faces of a sheet by casting rays (asked for 3D holes).
  HRESULT ComputeOrientation();

  // Deletes the losing feature wherever features of the groups (request bits) claim the same
  // faces: by inclusion (strict 0) or, for identical features, by their pair of types (strict 1).
  HRESULT SolveConflicts(std::uint32_t groups, int strict);

  // The recognisers: each reads the manager and the request and creates features through the
  // manager.
  HRESULT CreateFilletLoopFeatureWork();
  HRESULT ComputeFilletLoops();
  HRESULT ComputeFilletsToRemove();
  HRESULT ComputeInternalContours();
  HRESULT ComputeBeads();
  HRESULT ComputeHalfBeads();
  HRESULT ComputeDarts();
  HRESULT ComputeRibsFillets();
  // Rib fillets of one type (tri- or bi-tangent) from the finder's face lists.
  HRESULT CreateRibFeatures(VyrQelTopFeatureType type, VyrQelTopManagerAlgorithms* algorithms,
                            VyrListPtrVyrCell& own, VyrListPtrVyrCell& other, VyrListPtrVyrCell& preserved);
  HRESULT Compute3DHoles() const;
  HRESULT ComputeRevolutes() const;
  HRESULT ComputeLogos();
  HRESULT ComputeFlanges();
  HRESULT ComputeFlangeHoles();

private:
  VyrQelTopFeatureManager* _Manager = nullptr;
  std::uint32_t _Request = 0;
  VyrQelMapPtrToInt _Orientations;
};
