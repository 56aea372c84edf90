// The owner of every recognised feature of one topology, held by its algorithm layer: one chain
// (newest first) and one count per feature type, the key counter that tags new features, and the
// feature marking key.
//
// Iteration over a type: GetFirstFeature, then GetNext until null.
#pragma once

#include "VyrQelTopFeature.h"
#include "VyrResult.h"

#include <cstdint>

class VyrQelTopManagerAlgorithms;

// Makes a feature of one class, linked in front of head with the given key.
using VyrQelTopFeatureCreator = VyrQelTopFeature* (*)(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                                      std::uint32_t key);

class VyrQelTopFeatureManager
{
public:
  // The number of feature types.
  static constexpr int kNbTypes = 15;

  explicit VyrQelTopFeatureManager(VyrQelTopManagerAlgorithms* algorithms);
  // Deletes every feature.
  virtual ~VyrQelTopFeatureManager();
  VyrQelTopFeatureManager(const VyrQelTopFeatureManager&) = delete;
  VyrQelTopFeatureManager& operator=(const VyrQelTopFeatureManager&) = delete;

  VyrQelTopManagerAlgorithms* GetTopManagerAlgorithms() const { return _Algorithms; }

  // A new initialised feature of the type at the head of its chain; null for a value that is not
  // a feature type, a type whose class is not there or a failed initialisation.
  VyrQelTopFeature* CreateFeature(VyrQelTopFeatureType type);
  // E_INVALIDARG for null; nulls the caller's pointer.
  HRESULT DeleteFeature(VyrQelTopFeature*& feature);
  // Deletes the chain from head along the next links; head ends null.
  HRESULT DeleteAll(VyrQelTopFeature*& head);
  HRESULT DeleteAllFeatures();

  // Null and 0 for a value that is not a feature type.
  VyrQelTopFeature* GetFirstFeature(VyrQelTopFeatureType type) const;
  int GetNumberOfFeature(VyrQelTopFeatureType type) const;
  // E_INVALIDARG for a value that is not a feature type.
  HRESULT SetFirstFeature(VyrQelTopFeatureType type, VyrQelTopFeature* feature);

  // The count line of the type and, when there are features, their list ordered by key.
  HRESULT DumpFeature(VyrQelTopFeatureType type) const;

  // The feature marking key: reserve (moves to a fresh key), stamp and test features, release.
  std::uint32_t GetFeatureKey() const { return _FeatureKey; }
  bool IsFeatureKeyReserved() const { return _KeyReserved != 0; }
  void SetFeatureKeyReserved();
  void SetFeatureKeyReleased();

  // The class that CreateFeature makes for a type (VYR_QEL_TOP_FEATURE_CLASS registers it).
  static bool RegisterFeatureClass(VyrQelTopFeatureType type, VyrQelTopFeatureCreator creator);

private:
  // Rank of the type in the chain heads, -1 for a value that is not a type.
  static int HeadIndex(VyrQelTopFeatureType type);
  // Rank of the type in the counts, -1 for a value that is not a type.
  static int CountIndex(VyrQelTopFeatureType type);

  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTopFeature* _Heads[kNbTypes] = {};
  std::int32_t _Counts[kNbTypes] = {};
  std::uint32_t _KeyCounter = 0;
  std::uint32_t _FeatureKey = 0;
  std::int16_t _KeyReserved = 0;
};
