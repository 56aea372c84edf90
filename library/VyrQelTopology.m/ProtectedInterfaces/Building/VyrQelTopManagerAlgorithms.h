// The algorithm layer of a topology manager: it owns the topology modifier, the fillet, feature and
// fillet-propagation managers, the automatic curve capture, the edge activation object and the area
// managers, and builds domains, wires, vertices and external edges from CAD cells. It answers the
// topology's rule queries and treats fillets, degenerated domains and empty laminate cells.
//
// Initialize needs a topology with a manager and its global specifications (E_UNEXPECTED
// otherwise); every builder needs Initialize to have succeeded. Cells and paths are parallel arrays
// (cell i is reached through path i); a pair with a null member is skipped. Every edit runs through
// the modifier, so it is recorded.
#pragma once

#include "VyrQelList.h"
#include "VyrRawCollPV.h"
#include "VyrResult.h"

class VyrCell;
class VyrEdge;
class VyrIQelRule;
class VyrIQelTopology;
class VyrQelArrayOfPtr;
class VyrQelDebugger;
class VyrQelHashPTab;
class VyrQelListOfTopologicalObject;
class VyrQelMapOfObject;
class VyrQelMedialSkeleton;
class VyrQelPath;
class VyrQelTopActivateEdgeAlgorithms;
class VyrQelTopAreaManager;
class VyrQelTopAreaManagerMesh;
class VyrQelTopAreaManagerSimplification;
class VyrQelTopCaptureEdgeTools;
class VyrQelTopConstructData;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopFace;
class VyrQelTopFeatureManager;
class VyrQelTopFilletManager;
class VyrQelTopFilletPropagationManager;
class VyrQelTopManager;
class VyrQelTopModifier;
class VyrQelTopVertex;
class VyrQelTopWireData;
class VyrUnicodeString;
class VyrVertex;

class VyrQelTopManagerAlgorithms
{
public:
  // How IsInFilletSide found the edge.
  enum FilletSide : int {
    NotOnFilletSide = 0,
    MainSide = 1,
    StartOrEndSide = 2,
  };

  VyrQelTopManagerAlgorithms();
  VyrQelTopManagerAlgorithms(const VyrQelTopManagerAlgorithms&) = delete;
  VyrQelTopManagerAlgorithms& operator=(const VyrQelTopManagerAlgorithms&) = delete;
  ~VyrQelTopManagerAlgorithms();

  // Lifecycle.
  HRESULT Initialize(VyrIQelTopology* topology);
  void Remove();
  VyrQelTopAreaManagerSimplification* CreateAreaSimplification(unsigned char initialize);
  VyrQelTopAreaManagerMesh* CreateAreaMesh();
  unsigned char IsThinAreaModeRequested();

  // Building from cells.
  HRESULT ComputeDomains(int nbCells, VyrCell** cells, VyrQelPath** paths, int domainMode);
  HRESULT ComputeWires(int nbCells, VyrCell** cells, VyrQelPath** paths,
                       unsigned char inactivateInternalVertices);
  HRESULT ComputeVertices(int nbCells, VyrCell** cells, VyrQelPath** paths);
  HRESULT GetArrayOfTopologicalObjects(int nbCells, VyrCell** cells, VyrQelPath** paths,
                                       VyrQelListOfTopologicalObject& objects);
  HRESULT ConcateEdge(VyrQelHashPTab* edges);
  HRESULT UpdateEdgeExtremities(VyrQelListOfTopologicalObject& edges, unsigned char activate,
                                unsigned char keepFlag);

  // External edges and isolated objects; the integer and flag arguments are those of the modifier
  // operations they are passed to, in the same order.
  HRESULT CreateExternalEdges(int a, unsigned tag, unsigned char b, VyrEdge* edge, VyrQelPath* path,
                              double tolerance, int c, VyrQelTopConstructData& constructData,
                              VyrQelTopWireData& wireData, VyrQelListOfTopologicalObject& edges);
  HRESULT CreateExternalEdgesForGuide(int a, unsigned tag, VyrEdge* edge, VyrQelPath* path, double tolerance,
                                      int c, VyrQelTopConstructData& constructData,
                                      VyrQelTopWireData& wireData, VyrQelListOfTopologicalObject& edges);
  HRESULT CreateExternalEdgesForBoundaries(int a, double tolerance, int c,
                                           VyrQelTopConstructData& constructData, VyrQelTopWireData& wireData,
                                           VyrQelArrayOfPtr& edgeLists);
  HRESULT CreateIsolatedVertex(int a, unsigned tag, int flags, unsigned char addFlag, double tolerance,
                               VyrQelPath* path, VyrVertex* vertex, VyrQelTopVertex*& topVertex);
  int CheckForIsolatedEdges(unsigned char report);

  // Rule queries. The Has queries fill the list with the matching rules and count them; the Get
  // queries allocate their arrays (pairs minimum, maximum, rule after rule) for the caller.
  int HasAutomapRules(VyrQelList<VyrIQelRule>& rules);
  int HasDefaultFilletRules(VyrQelList<VyrIQelRule>& rules);
  int HasUserFilletRibRules(VyrQelList<VyrIQelRule>& rules);
  int HasUserFilletRules(VyrQelList<VyrIQelRule>& rules);
  int HasVolatileFilletRules(VyrQelList<VyrIQelRule>& rules);
  int HasWasherRules(VyrQelList<VyrIQelRule>& rules);
  int HasOblongHoleRules(VyrQelList<VyrIQelRule>& rules, const VyrUnicodeString& lateType);
  HRESULT GetAutoMapRules(int& nb, double*& widths, double*& radii);
  HRESULT GetFilletRules(unsigned char flag, int& nb, double*& widths, double*& radii, int*& nbLayers);
  HRESULT GetFilletRibRules(int& nb, double*& widths, double*& radii, int*& nbLayers);
  HRESULT GetHoleWasherRules(int& nb, double*& minDiameters, double*& maxDiameters, double*& heights);

  // Fillet post-treatments, degenerated domains and medial axis.
  HRESULT TriTangentDomainTreatment();
  HRESULT ActivateUShapeBoundaryEdges();
  HRESULT GetAllBiTgtDomains(VyrQelHashPTab& domains);
  HRESULT GetAllTriTgtDomains(VyrQelHashPTab& domains, VyrQelHashPTab& faces);
  // Fills fillets with fillet -> FilletSide for every fillet whose sides hold the edge.
  void IsInFilletSide(VyrQelTopEdge* edge, int side, VyrQelMapOfObject& fillets,
                      unsigned char inRulesRangeOnly, unsigned char withoutEndVertices,
                      unsigned char longMainSidesOnly);
  HRESULT RemoveDegeneratedDomains();
  HRESULT GetMedialAxis(VyrQelTopDomain* domain, VyrQelMedialSkeleton*& skeleton);

  // Empty cells of a composite laminate: each becomes one inactive domain. Takes over the
  // references of the collection's entries. E_UNEXPECTED when a needed object is missing.
  long ManageEmptyCompositeLaminate(VyrRawCollPV& emptyCells);

  // Accessors.
  VyrIQelTopology* GetTopology() const { return _Topology; }
  VyrQelTopManager* GetTopManager() const;
  VyrQelTopModifier* GetModifier() const { return _Modifier; }
  VyrQelTopFilletManager* GetFilletManager() const { return _FilletManager; }
  VyrQelTopFeatureManager* GetFeatureManager() const { return _FeatureManager; }
  VyrQelTopFilletPropagationManager* GetFilletPropagationManager() const { return _FilletPropagationManager; }
  VyrQelTopAreaManagerSimplification* GetAreaSimplification() const { return _AreaSimplification; }
  VyrQelTopAreaManagerMesh* GetAreaMesh() const { return _AreaMesh; }
  VyrQelTopAreaManager* GetAreaManager() const;
  VyrQelTopCaptureEdgeTools* GetCaptureEdgeTools() const { return _CaptureEdgeTools; }
  VyrQelTopActivateEdgeAlgorithms* GetActivateEdgeAlgorithms() const { return _ActivateEdgeAlgorithms; }
  VyrQelDebugger* GetDebugger() const { return _Debugger; }
  HRESULT SetDebugger(VyrQelDebugger* debugger);

private:
  HRESULT ComputeDomainsForConnexComponent(int component, int nbFaces, VyrQelTopFace** faces,
                                           int* componentOfFace, int domainMode);
  HRESULT ActivateSuitcaseFacesEdgesInFilletExtremity(VyrQelTopFace** faces, int nbFaces);

  VyrIQelTopology* _Topology = nullptr;  // referenced
  VyrQelTopModifier* _Modifier = nullptr;
  VyrQelTopFilletManager* _FilletManager = nullptr;
  VyrQelTopFeatureManager* _FeatureManager = nullptr;
  VyrQelTopFilletPropagationManager* _FilletPropagationManager = nullptr;
  VyrQelTopAreaManagerSimplification* _AreaSimplification = nullptr;
  VyrQelTopAreaManagerMesh* _AreaMesh = nullptr;
  VyrQelTopCaptureEdgeTools* _CaptureEdgeTools = nullptr;
  VyrQelTopActivateEdgeAlgorithms* _ActivateEdgeAlgorithms = nullptr;
  VyrQelDebugger* _Debugger = nullptr;  // referenced
};
