// The surface mesher: the global mesh of a surface request on the mesher frame.
//
// `GlobalMesh` runs the phase-1 rules, meshes by specification, cleans invalid meshes, optimises and
// exports the studio, remeshes failed domains, runs the phase-2 rules, cleans interferences and
// writes report and statistics. It answers E_UNEXPECTED without part, studio or topology, E_ABORT
// when the user interrupts, and otherwise the worst result of its steps.
#pragma once

#include "VyrQelGenericMesher.h"
#include "VyrQelStMesherParameters.h"

class VyrQelElement;
class VyrQelMapPtrToPtr;

class VyrQelSurfaceMesherADP : public VyrQelGenericMesher
{
  VYR_DECLARE_CLASS(VyrQelSurfaceMesherADP)

public:
  VyrQelSurfaceMesherADP();
  ~VyrQelSurfaceMesherADP() override;

  HRESULT BeforeUpdating(VyrIQelMeshPart* part) override;
  HRESULT GetParentMeshParts(VyrIQelMeshPart* part, VyrQelListOfPath*& paths) override;
  HRESULT InternalCheck(VyrIQelMeshPart* part, unsigned char full) override;
  HRESULT UpdateDefaultMesh() override;
  HRESULT GlobalMesh() override;
  HRESULT GlobalUnMesh() override;
  VyrString GetWorkshopString() override;  // "VyrQelSurfaceWorkshop"
  HRESULT ReplayMeshSpecs(int withRefinements) override;
  HRESULT GetMeshReport(VyrUnicodeString& report, int& failedDomains, int& hasFailures) override;
  int RemoveMeshGuides() override;
  HRESULT RemoveMeshSpecs() override;

  // Configures studio and specs manager from a copy of the parameters.
  virtual HRESULT InitializeStudioParameters(VyrQelStMesherParameters parameters);
  // Registers "SurfaceMeshERR_0003" on the part.
  virtual HRESULT RegisterGlobalMeshError();
  // Fills the parameter record, builds the size map and derives the minimum size.
  virtual HRESULT ReadMesherParameters();
  // Local repair of interfering elements; the elements that still interfere come back in a new
  // array that the caller frees (delete[]).
  virtual HRESULT CleanInterferences(double tolerance, int& count, VyrQelElement**& elements, int passes,
                                     int maxGroupSize);
  virtual HRESULT DisplayAlgoError();
  virtual HRESULT UnconstrainInvalidMeshes(VyrQelStListOfPartitions& failed, int& count);
  virtual HRESULT CheckMesh();

  // Local sizes, then the proximity refinement when asked.
  HRESULT SetRefinements();
  // `SizeProgressionValue` when given and above 0, else the square root of 2.
  double GetGrowthRatio();
  // The minimum size of a record: the sag minimum of a triangle mesh with a sag, replaced by
  // `imposed` when given (a decimal text), else by the simplification size when simplification is on;
  // at most 0.6 of the mesh size, and 0.1 of it when nothing positive is left.
  static double DeriveMinSize(const VyrQelStMesherParameters& parameters, bool simplification,
                              double simplificationSize, const char* imposed);
  HRESULT SetLocalSizes();

  // Remeshing of failed and invalid meshes.
  HRESULT CleanInvalidMeshes(VyrQelStListOfPartitions& failed, int& count, int releaseSpecs);
  HRESULT CleanInvalidQuadOnlyMeshes(VyrQelStListOfPartitions& meshedBefore, VyrQelStListOfPartitions& failed,
                                     int& count, int releaseSpecs);
  // S_FALSE when nothing was tried.
  HRESULT ReMeshFailedDomains(int withSpecs);
  HRESULT ReMeshInvalidMeshes(unsigned char clean, VyrQelStListOfPartitions* meshedBefore);
  HRESULT UpdateTopology(int cleaning, double tolerance, int elementCount, VyrQelElement** elements,
                         int& remeshed);

  // Interference cleaning.
  HRESULT RemeshDomainsOfIntersectingElements(double tolerance, int count, VyrQelElement**& elements,
                                              int& remeshed);
  // For each partition, the boxes around its elements among `elements`, in a new
  // std::vector<VyrMathBox> that the caller deletes.
  HRESULT GetListOfPartitionsBoundingBox(int count, VyrQelElement** elements, VyrQelMapPtrToPtr& boxes);

  const VyrQelStMesherParameters& GetParameters() const { return _parameters; }

protected:
  HRESULT CreateSizeMap();
  // Counts, shares of domains and shares of area of the methods that meshed the domains, in the
  // "Meshers" statistics table.
  void WriteMeshMethodStats(int numberOfDomains);

private:
  // The interference step of the global mesh: cleaning, remeshing of the domains around what still
  // intersects (with `cleaning`, of the invalid meshes too) and a last cleaning after a remesh.
  HRESULT CleanInterferencesAndRemesh(VyrQelStListOfPartitions& failed, int& count, bool cleaning);
  HRESULT DumpStatistics(int failedDomains);
  HRESULT WriteSpecResult();

protected:
  VyrQelStMesherParameters _parameters{};
};
