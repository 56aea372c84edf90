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

#include <functional>
#include <vector>

class VyrCell;
class VyrIQelGeometryLink;
class VyrIQelLocalSpecification;
class VyrIQelTopology;
class VyrIQelTopologyEdit;
class VyrIQelTopologySpecificationServices;
class VyrQelGeomError;
class VyrQelPath;
class VyrQelTopEdge;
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
  // The edit interface of the specification's topology, with a reference for the caller; null
  // without one.
  VyrIQelTopologyEdit* GetTopologyEdit();
  // The objects that the first connector's geometry link designates for the specification, appended
  // to objects. E_FAIL without a local specification or a link, and when the link is the
  // specification's own.
  HRESULT GetConnectorObjects(VyrQelListOfTopologicalObject& objects);
  // The one edge that the first connector designates; E_FAIL (edge null) unless the connector's link
  // designates exactly one object, an edge.
  HRESULT GetEdge(VyrQelTopEdge*& edge);

  // The cells that the specification's own geometry link designates, and the lowest and highest of
  // their dimensions.
  struct OwnCells
  {
    int count = 0;
    VyrCell** cells = nullptr;
    VyrQelPath** paths = nullptr;
    int lowest = 3;
    int highest = 0;
  };
  using OwnCellsEdit = std::function<HRESULT(VyrQelTopManagerAlgorithms& algorithms, const OwnCells& cells)>;
  // Runs edit on the cells of the specification's own geometry link (the faces of a flange, a fillet
  // or a grouping) with the topology's algorithm layer, under the undo context forced for an edit
  // before the simplification, and returns its result. The link is given back before the edit. A
  // connector's link designates nothing to edit: the result of finding it is returned without an
  // edit, as is a failure to find a link or to read its cells; E_FAIL without a topology manager, a
  // topology or its algorithm layer.
  HRESULT EditOwnCells(const OwnCellsEdit& edit);
  // The shared selection rule: at least one object, and objects given.
  static bool IsSelectionNotEmpty(int count, VyrBaseUnknown** objects) { return count >= 1 && objects; }

private:
  std::vector<VyrQelGeomError*> _Errors;  // one reference each
  VyrIQelTopologySpecificationServices* _Services = nullptr;
};
