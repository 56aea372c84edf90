// The topology's side of what the data model asks of it, registered when the topology is loaded.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopologyMemento.h"
#include "VyrQelTopologyServices.h"
#include "VyrQelTopologyStreamResult.h"

namespace
{
class TopologyLayerServices final : public VyrQelTopLayerServices
{
public:
  double GetLensMaxDistance(const VyrQelTessCurve* first, const VyrQelTessCurve* second, double size,
                            double limit) override
  {
    return VyrQelTopologyServices::GetLensMaxDistance(first, second, size, limit);
  }

  short IsPointOutsideNew(const VyrQelTopDomain* domain, const VyrQel2DPointOnSupport* point,
                          const VyrQelTopEdgeUse* use, double abscissa, unsigned char check) override
  {
    return VyrQelTopologyServices::IsPointOutsideNew(domain, point, use, abscissa, check);
  }

  HRESULT ComputeCurvature(VyrEdge* edge, const VyrMathTransformation* transformation,
                           const VyrCrvParam& parameter, double& curvature, double* point) override
  {
    return VyrQelTopMath::ComputeCurvature(edge, transformation, parameter, curvature, point);
  }

  void VisitSkinBoundary(VyrQelTopManagerAlgorithms* algorithms, const VyrQelListOfTopologicalObject& faces,
                         const BoundaryVisit& visit) override
  {
    VyrQelTopSkin skin(algorithms, 1);
    skin.AddFaces(faces);
    VyrQelTopManagerServices::SetNotFlag(VyrQelTopSkin::kBoundaryUpToDate, skin.GetFlags());
    VyrQelListOfTopologicalObject internal(1);
    VyrQelListOfTopologicalObject boundary(1);
    skin.GetAllEdges(internal, boundary, 0);
    visit(boundary);
  }

  VyrQelTopOperatorManager* NewOperatorManager(VyrQelTopManager* manager) override
  {
    return new VyrQelTopOperatorManager(manager);
  }
  void DeleteOperatorManager(VyrQelTopOperatorManager* operators) override { delete operators; }
  std::uint32_t CreateStreamNumber(VyrQelTopOperatorManager* operators,
                                   VyrQelTopologicalObject* object) override
  {
    return operators->CreateStreamNumber(object);
  }
  void SetObjectFromStreamNumber(VyrQelTopOperatorManager* operators, std::uint32_t number,
                                 VyrQelTopologicalObject* object) override
  {
    operators->SetObjectFromStreamNumber(number, object);
  }

  HRESULT UpdateStreamResultMap(VyrQelTopologyStreamResult* result) override { return result->UpdateMap(); }
  void DeleteStreamResult(VyrQelTopologyStreamResult* result) override { delete result; }

  VyrQelTopologyMemento* TopologyMementoOf(VyrQelMemento* memento) override
  {
    return dynamic_cast<VyrQelTopologyMemento*>(memento);
  }

  HRESULT RegisterObjectCreation(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object) override
  {
    return memento->RegisterObjectCreation(object);
  }

  HRESULT RegisterObjectModification(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object,
                                     std::int32_t status) override
  {
    return memento->RegisterObjectModification(object, status);
  }

  HRESULT RegisterObjectDeletion(VyrQelTopologyMemento* memento, VyrQelTopologicalObject* object,
                                 unsigned char& deleted) override
  {
    return memento->RegisterObjectDeletion(object, deleted);
  }

  HRESULT SaveDomainRegions(VyrQelTopologyMemento* memento, VyrQelTopDomain* domain) override
  {
    return memento->SaveDomainRegions(domain);
  }

  HRESULT RegisterStream(VyrQelTopologyMemento* memento, VyrQelTopOperStream* preceding,
                         VyrQelTopOperStream* record, std::uint32_t recordCount) override
  {
    return memento->RegisterStream(preceding, record, recordCount);
  }

  HRESULT RegisterStreamNumber(VyrQelTopologyMemento* memento, std::uint32_t number) override
  {
    return memento->RegisterStreamNumber(number);
  }
};

TopologyLayerServices topologyLayerServices;

// Registered during the loading of the library, before any topology exists.
const struct LayerServicesRegistration
{
  LayerServicesRegistration() { VyrQelTopLayerServices::Register(&topologyLayerServices); }
} layerServicesRegistration;
}  // namespace
