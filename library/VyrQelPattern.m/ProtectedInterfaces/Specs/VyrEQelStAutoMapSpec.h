// The auto-map specification: the spec the auto-map rule puts on the face of a recognised rectangle.
// Its update meshes the face up to three ways (the studio's default spec, a structured grid whose
// opposite sides carry equal counts, the mapped-free pattern), rates each mesh, keeps the best and
// records its name as the mesh method ("Frontal", "Mapped" or "MappedFree"). It does not take the
// boundary edges as its own partitions.
//
// Late type "VyrQelStAutoMapSpecObj" (the rule asks for "VyrQelStAutoMapSpec" in spec mode 0).
#pragma once

#include "VyrQelStPatternSpec.h"

#include <cstdint>
#include <vector>

class VyrIQelStPartition;
struct VyrQelStQualityFilter;

class VyrEQelStAutoMapSpec : public VyrQelStPatternSpec
{
  VYR_DECLARE_CLASS(VyrEQelStAutoMapSpec)

public:
  static constexpr const char kLateType[] = "VyrQelStAutoMapSpecObj";
  static constexpr const char kRuleSpecType[] = "VyrQelStAutoMapSpec";

  // The three ways, in the order they are tried and recorded.
  enum class Way : std::int32_t {
    Frontal = 0,
    Mapped = 1,
    MappedFree = 2,
  };
  static constexpr int kNbWays = 3;

  // What a trial's mesh came to; lower figures are better.
  struct Trial
  {
    std::int32_t triangles = 0;
    std::int32_t quadrangles = 0;
    std::int32_t badElements = 0;  // of the mesh analysis, plus elements failing the split check
    std::int32_t irregularNodes = 0;
    std::int32_t rejectedElements = 0;  // failing the element size check outside split mode
    double irregularity = 1.0;          // root-mean-square deviation of node valences
    double sizeDeviation = 1.0;         // root-mean-square relative deviation of edge lengths
    double meanQuality = 1.0;
    double conformity = 1.0;  // of the boundary counts with the size
  };

  // The per-edge and per-side data of the four-sided loop, indexed like _Edges and by side.
  struct SideData
  {
    std::vector<std::int32_t> totals = std::vector<std::int32_t>(4);
    std::vector<double> sideLengths = std::vector<double>(4);
    std::vector<std::int32_t> fixedSums = std::vector<std::int32_t>(4);
    std::vector<std::int32_t> freeEdgeCounts = std::vector<std::int32_t>(4);
    std::vector<double> lengths;
    std::vector<std::int32_t> fixedCounts;  // 0 for a free edge
    std::vector<std::int32_t> minCounts;
    std::vector<std::int32_t> maxCounts;
  };

  VyrEQelStAutoMapSpec();
  ~VyrEQelStAutoMapSpec() override;

  HRESULT UpdateMesh(VyrIQelStPartition* partition) override;
  // Option 0: the pattern base's check; another option only records the check's statistics.
  HRESULT CheckMeshQuality(VyrQelStQualityFilter* filter, bool& good, int option) override;

  HRESULT TryFrontal(VyrIQelStPartition* face, Trial& record);
  HRESULT TryMapped(VyrIQelStPartition* face, int evaluate, Trial& record);
  HRESULT TryMappedFree(VyrIQelStPartition* face, int split, int evaluate, Trial& record);
  HRESULT EvaluateMesh(VyrIQelStPartition* face, int split, Trial& record);
  HRESULT Mesh(VyrIQelStPartition* face, int nbBoundaryEdges, int balanced, int smooth);
  HRESULT ResetMesh();
  HRESULT EnableOptimization(VyrIQelStPartition* partition);
  // kind 1 after an update, 2 after a quality check.
  HRESULT RecordStatistics(int kind, int qualityKO);

  // The counts of the loop: the mapped way balances opposite sides, the other uses the pattern
  // base's distribution; conformity is lowered to the worst size conformity found.
  HRESULT ComputeSideEdgeCounts(bool mapped, bool& balanced, double& conformity);
  HRESULT CollectSideData(SideData& data);
  // Sides a and b (0 and 2, or 1 and 3) get equal totals when they can; balanced only then.
  HRESULT BalanceOppositeSides(int sideA, int sideB, SideData& data, bool& balanced);
  HRESULT DistributeOnSides(int sideA, int sideB, int total, SideData& data);
  HRESULT DistributeOnSide(int side, int total, SideData& data, bool& cannotDecrease, bool& cannotIncrease);

private:
  // What a mesh or another specification imposes on a boundary edge; 0 for a free edge.
  int ImposedCount(VyrIQelStPartition* edge, int impact);

  // Set once the loop was ordered from "Corners"; the loop is ordered again whenever the side
  // arrays are missing (a reset frees them).
  bool _LoopOrdered = false;
};
