// The common base of the local topology specifications (projected curves and points, constraints,
// cuts, collapses, merges, splits, captures, flanges, fillets, groupings, preserved geometries,
// suppressed holes). Each kind is an extension of the host's local specification and is itself the
// topology specification interface; it applies its edit through the topology's modifier or edit
// interface, collects geometric errors and reports them with a user message.
//
// The base answers Apply, PostApply, GetTopologicalObjects and RecognizeFeatures with 0 and
// forwards the creation number and the registration events to the specification services.
#pragma once

#include "VyrIQelTopologySpecification.h"
#include "VyrResult.h"

#include <vector>

class VyrIQelGeometryLink;
class VyrIQelLocalSpecification;
class VyrIQelTopology;
class VyrIQelTopologySpecificationServices;
class VyrQelGeomError;
class VyrQelTopManager;
class VyrQelTopManagerAlgorithms;

class VyrQelExtITopologySpecification : public VyrIQelTopologySpecification
{
  VYR_DECLARE_CLASS(VyrQelExtITopologySpecification)

public:
  static constexpr double kDefaultErrorSize = 5.0;

  VyrQelExtITopologySpecification();
  ~VyrQelExtITopologySpecification() override;

  // VyrIQelTopologySpecification
  HRESULT Apply() override;
  void SetCreationNumber(unsigned number) override;
  HRESULT GetCreationNumber(unsigned& number) override;
  bool IsValidSelection(int count, VyrBaseUnknown** objects) override;
  void OnUnregister() override;
  void OnRegister() override;
  HRESULT GetTopologicalObjects(VyrQelListOfTopologicalObject& objects) override;
  HRESULT PostApply() override;
  HRESULT RecognizeFeatures(VyrQelList<VyrQelGeometricFeature>& features) override;

protected:
  // The host's local specification this extension lives on, without a new reference; null when the
  // host object offers none.
  VyrIQelLocalSpecification* GetLocalSpecification();
  void ClearErrors();
  // point may be null; a size not above 0 becomes 5.0.
  void AddError(int number, const char* key, int severity, const double* point, double size);
  void ReportErrors(const char* message);
  // A failed application: the user error key of catalog "VyrQelTopologyErrors" against the
  // specification, then the collected errors under the warning warningKey of warningCatalog.
  void ReportFailure(const char* key, int severity, const char* warningCatalog, const char* warningKey);
  VyrIQelTopologySpecificationServices* GetServices();
  // With a reference for the caller, or null.
  VyrIQelTopology* GetTopology();
  VyrQelTopManager* GetTopologyManager();
  VyrQelTopManagerAlgorithms* GetTopologyManagerAlgorithms();
  // The geometry link of the first connector, else of the specification itself (onSpecification
  // 1); the link carries a reference for the caller.
  HRESULT GetGeometryLink(VyrIQelGeometryLink*& link, unsigned char& onSpecification);
  // Whether the specification applies before the simplification ("BeforeSimplification").
  bool IsBeforeSimplification();
  // The shared selection rule: at least one object, and objects given.
  static bool IsSelectionNotEmpty(int count, VyrBaseUnknown** objects) { return count >= 1 && objects; }

private:
  std::vector<VyrQelGeomError*> _Errors;  // one reference each
  VyrIQelTopologySpecificationServices* _Services = nullptr;
};
