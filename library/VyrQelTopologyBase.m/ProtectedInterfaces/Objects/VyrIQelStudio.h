// The interface of a studio: the editable mesh that meshers, specifications and operators work
// on. A studio holds its partitions in a chain and by tag, counts its objects by kind, keeps the
// mesh sizes, criteria sets and services of the request, runs undo through transactions, and
// exports its mesh to the host. Operations that a studio kind does not support answer E_NOTIMPL,
// E_NOINTERFACE or null; queries on a studio with nothing in it answer empty results.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrQelList.h"
#include "VyrRawCollint.h"
#include "VyrString.h"

#include <cstddef>
#include <string>
#include <vector>

class VyrIQelConnectivity;
class VyrIQelFeatureRecognitionServices;
class VyrIQelOptimizeConstraints;
class VyrIQelParametricData;
class VyrIQelSizeMap;
class VyrIQelStPartition;
class VyrIQelStPartitionManager;
class VyrMathBox;
class VyrIQelCriteriaSet;
class VyrQelDebugger;
class VyrQelHashPTab;
class VyrMathTransformation;
class VyrQelEdge;
class VyrQelFace;
class VyrQelNode;
class VyrQelProgressManager;
class VyrQelPath;
class VyrQelPointOnSupport;
class VyrQelRulesSet;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStSpecsManager;
class VyrQelStStack;
class VyrQelStudioBase;
class VyrQelStVisu;
class VyrQelTessSupport;

extern const IID IID_VyrIQelStudio;

class VyrIQelStudio : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStudio)

public:
  virtual HRESULT Initialize(VyrBaseUnknown* base, VyrQelPath* path) = 0;
  virtual VyrQelPath* GetPath() = 0;
  virtual HRESULT Remove() = 0;
  virtual VyrQelStudioBase* GetImplementation() = 0;
  virtual VyrBaseUnknown* GetBase() = 0;
  virtual VyrQelStSpecsManager* GetSpecManager() = 0;
  virtual HRESULT SetRulesSet(VyrQelRulesSet* rules) = 0;
  virtual VyrQelRulesSet* GetRulesSet() = 0;
  // The link has two ends: the manager also keeps its studio, and its CreatePartitions needs one.
  // Its SetStudio answers S_FALSE when it already has a studio, and SUCCEEDED accepts that code,
  // so only a comparison with S_OK shows that the new studio was taken.
  virtual HRESULT SetPartitionManager(VyrIQelStPartitionManager* manager) = 0;
  virtual VyrIQelStPartitionManager* GetPartitionManager() = 0;
  virtual int ActivateSupport(VyrIQelStPartition* partition) = 0;
  // A question with an int answer, unlike Empty below, which acts and returns an HRESULT. S_OK is
  // 0, so "if (studio->Empty(0))" would enter its branch on any code other than S_OK, not on
  // success.
  virtual int IsEmpty() = 0;
  virtual HRESULT Empty(int keepFrozen) = 0;
  virtual HRESULT UnFreeze() = 0;
  // A pointer to a class derived from VyrBaseUnknown takes the component overload, since that
  // conversion ranks above the one to void*. This holds only where the class definition is
  // visible: behind a forward declaration the compiler cannot see the base and silently takes this
  // overload. FindStEdge and FindStFace have no void* version, so there the same call fails to
  // compile.
  virtual VyrQelStNode* FindStNode(void* node) = 0;
  virtual VyrQelStNode* FindStNode(VyrBaseUnknown* component) = 0;
  virtual VyrQelStEdge* FindStEdge(VyrBaseUnknown* component) = 0;
  virtual VyrQelStFace* FindStFace(VyrBaseUnknown* component) = 0;
  virtual HRESULT Optimize(int mode, VyrBaseUnknown* progress, unsigned char optimizeSpecs) = 0;
  virtual void UnOptimized() = 0;
  virtual void Optimized() = 0;
  virtual int Check(int dimension) = 0;
  virtual int CheckMesh(int dimension, int mode) = 0;
  virtual HRESULT GetAllPartitions(VyrQelStListOfPartitions& partitions) = 0;
  virtual HRESULT GetUnMeshed(VyrQelStListOfPartitions& partitions) = 0;
  virtual HRESULT GetMeshed(VyrQelStListOfPartitions& partitions) = 0;
  virtual void Dump() = 0;
  virtual HRESULT SetVisu(VyrQelStVisu* visu) = 0;
  virtual VyrQelStVisu* GetVisu() = 0;
  virtual HRESULT SetElementOrder(int order) = 0;
  virtual int GetElementOrder() = 0;
  virtual HRESULT SetSizeMap(VyrIQelSizeMap* sizeMap) = 0;
  virtual VyrIQelSizeMap* GetSizeMap() = 0;
  virtual VyrQelHashPTab* GetNodeTable() = 0;
  virtual HRESULT SetNodeTable(VyrQelHashPTab* table) = 0;
  virtual HRESULT SetGeomSupport(VyrQelTessSupport* support) = 0;
  virtual HRESULT ProjectOnSupport(unsigned char skipOptimized) = 0;
  virtual VyrIQelStPartition* GetFirstPartition() = 0;
  virtual VyrIQelStPartition* GetLastPartition() = 0;
  virtual void ResetActivePartition(int force) = 0;
  virtual HRESULT AnalyzeQuality(double& average, VyrIQelCriteriaSet* criteriaSet) = 0;
  virtual VyrIQelCriteriaSet* GetCriteriaSet() = 0;
  virtual HRESULT SetCriteriaSetForShape(VyrIQelCriteriaSet* set) = 0;
  virtual HRESULT SetCriteriaSetForCondense(VyrIQelCriteriaSet* set) = 0;
  virtual HRESULT SetCriteriaSetForGeometry(VyrIQelCriteriaSet* set) = 0;
  virtual HRESULT SetCriteriaSetForUser(VyrIQelCriteriaSet* set) = 0;
  virtual VyrIQelCriteriaSet* GetCriteriaSetForShape() = 0;
  virtual VyrIQelCriteriaSet* GetCriteriaSetForCondense() = 0;
  virtual VyrIQelCriteriaSet* GetCriteriaSetForGeometry() = 0;
  virtual VyrIQelCriteriaSet* GetCriteriaSetForUser() = 0;
  virtual HRESULT SetCriteriaSet(VyrIQelCriteriaSet* set) = 0;
  virtual VyrQelTessSupport* GetGeomSupport() = 0;
  virtual HRESULT Register(VyrQelStObject* object) = 0;
  virtual HRESULT UnRegister(VyrQelStObject* object) = 0;
  virtual std::size_t SizeOf(unsigned char print) = 0;
  virtual unsigned int GetTag() = 0;
  // n is the length of nodes, which the pointer cannot convey: for three nodes pass 3 and an array
  // whose entries 0 to 2 are set. The result is typed as the general object, so a caller needing a
  // node, edge or face has to establish the kind first.
  virtual VyrQelStObject* FindElement(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes) = 0;
  virtual VyrIQelConnectivity* GetConnectivity(unsigned int index) = 0;
  virtual unsigned int GetNumberOf(int type) = 0;
  virtual unsigned int GetNumberOfPartitions(int dimension) = 0;
  // The host entity of the object, exported or updated when needed; null when it has none.
  virtual void* Export(VyrQelStObject* object) = 0;
  virtual HRESULT Export(VyrQelStListOfPartitions& partitions, int force) = 0;
  // Export(0) lands here because a literal 0 is an exact match for int; Export(nullptr) selects
  // the object overload instead. That one returns an entity pointer, to be tested against null,
  // while this one returns an HRESULT. A class that overrides just one Export hides the others for
  // calls made through its own type, unless it brings them in with a using declaration.
  virtual HRESULT Export(int force) = 0;
  // The host entity travels as void*, so the compiler checks nothing about its type. It must be
  // cast back to exactly the type it was converted from; going through a different base class can
  // yield a wrong address.
  virtual HRESULT SetExternal(VyrQelStObject* object, void* external) = 0;
  virtual HRESULT UpdateAssociativity() = 0;
  virtual HRESULT ExportAssociativity() = 0;
  virtual unsigned int GetExternalTag(VyrQelStObject* object) = 0;
  virtual HRESULT DeleteExportedEntity(VyrQelStObject* object) = 0;
  virtual HRESULT ReplaceExternal(VyrQelStObject* object, void* external) = 0;
  virtual HRESULT GetAllElements(VyrQelStListOfObjects& elements) = 0;
  virtual int IsUndoActive() = 0;
  virtual HRESULT ActivateUndo() = 0;
  virtual HRESULT UnActivateUndo() = 0;
  virtual void SetExportUndo(int on) = 0;
  virtual int GetIncrement(int type) = 0;
  // The returned number, not the owner, is what FreeFlag takes, so keep it until the flag is given
  // back.
  virtual int GetFlag(void* owner) = 0;
  virtual HRESULT FreeFlag(int flag) = 0;
  virtual void ResetMeshState() = 0;
  virtual void ResetToRemesh() = 0;
  virtual int GetMeshState() = 0;
  virtual HRESULT ComputeBox(VyrMathBox& box) = 0;
  // Expects a current tag. One read from a stream must first go through GetNewTag of the partition
  // manager, where 0 means unknown and leaves nothing to look up.
  virtual VyrIQelStPartition* GetPartition(unsigned int tag) = 0;
  // hostNodes is an array of n pointers, while the results go into the caller's nodes list. kinds
  // is a bare pointer with no length of its own.
  virtual HRESULT CreateNodes(VyrIQelStPartition* partition, int n, VyrQelNode** hostNodes, VyrQelStListOfObjects& nodes, int* kinds, int locateMode, int linkMode, VyrMathTransformation* transformation, unsigned char unique) = 0;
  // The edge comes back through the pointer reference, and created reports separately whether it
  // is new. A caller that undoes its work on failure needs both, since a non-null edge alone does
  // not prove that this call made it.
  virtual HRESULT CreateEdge(VyrIQelStPartition* partition, VyrQelEdge* hostEdge, VyrQelStEdge*& edge, int& created, int locateMode, int linkMode, int orientation, VyrMathTransformation* transformation) = 0;
  virtual HRESULT CreateFace(VyrIQelStPartition* partition, VyrQelFace* hostFace, VyrQelStFace*& face, int& created, int locateMode, int linkMode, int orientation, VyrMathTransformation* transformation) = 0;
  virtual double GetGeometricTolerance() = 0;
  virtual double GetGeometricResolution() = 0;
  virtual double GetGeometricScale() = 0;
  virtual int GetDimension() = 0;
  virtual void SetDimension(int dimension) = 0;
  virtual HRESULT CreateFromPartition(VyrIQelStPartition* source, VyrIQelStPartition*& created) = 0;
  virtual VyrIQelStPartition* FindStPartition(void* exported) = 0;
  virtual HRESULT CreateListOfCreatedPartitions() = 0;
  // Partitions are listed here by tag, not by pointer. Each tag has to be resolved with
  // GetPartition, whose answer needs a null check because a partition may have gone since.
  virtual VyrRawCollint* GetListOfCreatedPartitions() = 0;
  virtual HRESULT SetListOfDeletedPartitions(VyrRawCollint* tags) = 0;
  virtual HRESULT CreateStack(VyrQelStStack*& stack) = 0;
  virtual int IsInitialized() = 0;
  // This takes no argument and returns an HRESULT; the query is IsOutOfMemory. In the same way,
  // ExitRequested(flag) below sets the request and IsExitRequested reads it.
  virtual HRESULT OutOfMemory() = 0;
  virtual int IsOutOfMemory() = 0;
  virtual int IsExitRequested() = 0;
  virtual void ExitRequested(int flag) = 0;
  virtual HRESULT SetDebugger(VyrQelDebugger* debugger) = 0;
  virtual VyrQelDebugger* GetDebugger() = 0;
  virtual HRESULT AddToRemesh(VyrIQelStPartition* partition) = 0;
  virtual HRESULT Import(VyrIQelStPartition* source, VyrIQelStPartition*& partition, unsigned char withObjects, unsigned char reuse, unsigned int* tag) = 0;
  virtual double GetMeshSize() = 0;
  virtual double GetMinMeshSize(unsigned char internal) = 0;
  virtual double GetMaxMeshSize(unsigned char internal) = 0;
  virtual HRESULT SetMeshSize(double size) = 0;
  virtual HRESULT SetMinMeshSize(double size) = 0;
  virtual HRESULT SetMaxMeshSize(double size) = 0;
  virtual void SetSmooth1DMode(int mode) = 0;
  virtual int GetSmooth1DMode() = 0;
  // Three doubles in the order size, minimum, maximum, which the compiler cannot check:
  // SetMeshSizes(5.0, 1.0, 10.0) means size 5 bounded by 1 and 10. GetMeshSizes, the deviation
  // sizes and CheckMeshSizes keep the same order.
  virtual HRESULT SetMeshSizes(double size, double min, double max) = 0;
  virtual void GetMeshSizes(double& size, double& min, double& max) = 0;
  virtual void SetDeviationSizes(double size, double min, double max) = 0;
  virtual void GetDeviationSizes(double& size, double& min, double& max) = 0;
  virtual void SetMinGeomSize(double size) = 0;
  virtual double GetMinGeomSize() = 0;
  // The argument's static type chooses between partition and object, so a bare nullptr is
  // ambiguous and needs a cast.
  virtual VyrIQelStPartition* GetSupport(VyrIQelStPartition* partition) = 0;
  virtual VyrIQelStPartition* GetSupport(VyrQelStObject* object) = 0;
  virtual HRESULT BuildGeomSupport(VyrBaseUnknown* base) = 0;
  virtual HRESULT OpenEdition() = 0;
  virtual void SetMinimizeSimplex(int on) = 0;
  virtual int GetMinimizeSimplex() = 0;
  virtual VyrIQelStPartition* GetCurrentPartition() = 0;
  virtual VyrQelPointOnSupport* CreatePoint() = 0;
  virtual void ResetExported(VyrIQelStPartition* partition) = 0;
  virtual HRESULT FlagExternalObjects(unsigned char withEdges) = 0;
  virtual HRESULT ResetExportedEntities(unsigned char keepExternal) = 0;
  virtual HRESULT SetParametricData(VyrIQelParametricData* data) = 0;
  virtual VyrIQelParametricData* GetParametricData() = 0;
  virtual HRESULT SortPartitions(VyrRawCollint& tags) = 0;
  virtual void SetDebugMode(int mode) = 0;
  virtual int GetDebugMode() = 0;
  virtual void SetVerboseMode(int mode) = 0;
  virtual int GetVerboseMode() = 0;
  // Typed only as the base interface, so a caller must query it for the interface it wants before
  // using it.
  virtual VyrBaseUnknown* GetSubsetManager() = 0;
  virtual int IsSimplexOnly() = 0;
  virtual void SetSimplexOnly(int on) = 0;
  virtual int IsNoSimplex() = 0;
  virtual void SetNoSimplex(int on) = 0;
  virtual HRESULT AddQuadraticPartition(VyrIQelStPartition* partition) = 0;
  virtual void ClearQuadraticPartitions() = 0;
  virtual VyrQelHashPTab* GetQuadraticPartitions() = 0;
  // Reads the setting despite its imperative name; SetMixElementOrder changes it. ElementOrder
  // answers for one object, GetElementOrder for the studio.
  virtual int MixElementOrder() = 0;
  virtual void SetMixElementOrder(unsigned char on) = 0;
  virtual int ElementOrder(VyrQelStObject* object) = 0;
  // info is a non-const reference, so a string literal does not bind to it; pass a named
  // VyrString.
  virtual HRESULT AddDomainInfo(VyrIQelStPartition* partition, VyrString& info) = 0;
  virtual int GetDomainsNumber() = 0;
  virtual VyrQelList<VyrString>* GetDomainsInfos() = 0;
  virtual HRESULT CheckMeshSizes(double size, double min, double max, VyrIQelStPartition* partition) = 0;
  virtual int GetEditingMode() = 0;
  virtual void SetEditingMode(int mode) = 0;
  virtual HRESULT ReSize(double factor) = 0;
  virtual HRESULT SetListOfSelectedPartitions(VyrRawCollint* tags) = 0;
  virtual VyrRawCollint* GetListOfSelectedPartitions() = 0;
  virtual HRESULT SetOptimizeConstraints(VyrIQelOptimizeConstraints* constraints) = 0;
  virtual VyrIQelOptimizeConstraints* GetOptimizeConstraints() = 0;
  virtual HRESULT SetFeatureRecognitionServices(VyrIQelFeatureRecognitionServices* services) = 0;
  virtual VyrIQelFeatureRecognitionServices* GetFeatureRecognitionServices() = 0;
  virtual void SetLimitRatioForSizeMap(double ratio) = 0;
  virtual double GetLimitRatioForSizeMap() = 0;
  virtual void SetMidSideNodeOnGeometry(int on) = 0;
  virtual int GetMidSideNodeOnGeometry() = 0;
  virtual void SetParityMode(int mode) = 0;
  virtual int GetParityMode() = 0;
  virtual void SetOptimizeRegularity(int level) = 0;
  virtual int GetOptimizeRegularity() = 0;
  virtual int IsPostProcessed() = 0;
  virtual void UnPostProcessed() = 0;
  virtual void PostProcessed() = 0;
  // An unsigned char keeps only the low eight bits of an int: a masked bit such as 256 arrives as
  // 0 and switches the option off. Reduce a flag to 0 or 1 before passing it.
  virtual void SetAllowDegenerateElement(unsigned char on) = 0;
  virtual int AllowDegenerateElement() = 0;
};

using VyrIQelStudio_var = VyrHandle<VyrIQelStudio>;
