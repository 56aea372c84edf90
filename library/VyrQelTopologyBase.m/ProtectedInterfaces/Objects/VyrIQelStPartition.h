// The interface of a studio partition: the piece of the studio that meshes one topological
// vertex, edge, domain or region (or one piece of an imported mesh). A partition owns the studio
// objects that mesh it in one chain per object kind, knows the partitions that bound it (its
// fathers, each with an orientation) and those built on it (its sons), carries its mesh
// specifications and offers the geometric analyses that meshers need.
//
// Object creation and removal go through the partition so that counts, mesh states and the open
// transaction stay right. Results are result codes; queries on an unconnected partition answer
// S_FALSE, null or 0.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelList.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrRawCollint.h"

// These types are used only through pointers and references, so this header does not pull in
// theirs. The mesh state and the object type are passed by value, which is why their headers are
// included above.
class VyrIQelConnectivity;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrMathBox;
class VyrMathPlane;
class VyrQelGeometricFeature;
class VyrQelListOfPath;
class VyrQelPointOnSupport;
class VyrQelStEdge;
class VyrQelStFace;
class VyrQelStIntNode;
class VyrQelStListOfObjects;
class VyrQelStListOfPartitions;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStSpecCondition;
class VyrQelStStack;
class VyrQelStSubGeometry;
class VyrQelTessGeometry;

extern const IID IID_VyrIQelStPartition;

// The family runs upwards in dimension: an edge partition has vertex partitions as fathers and
// domain partitions as sons. Code that walks from a domain to its boundary therefore asks for
// fathers, not for sons.
class VyrIQelStPartition : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelStPartition)

public:
  // The two arrays run in parallel: both hold n entries, and orientations[i] belongs to
  // fathers[i]. A shorter orientations array would be read past its end.
  virtual HRESULT Initialize(VyrIQelStudio* studio, unsigned int n, VyrIQelStPartition** fathers, int* orientations) = 0;
  virtual HRESULT Remove() = 0;
  virtual VyrIQelStudio* GetStudio() const = 0;
  virtual int GetDimension() const = 0;
  // S_FALSE has the value 1 and SUCCEEDED accepts every code that is not negative, so an
  // unconnected partition passes a SUCCEEDED test. Compare with S_OK where the difference matters.
  virtual HRESULT GetFathers(VyrQelStListOfPartitions& fathers) = 0;
  // Loop on n rather than looking for a null entry at the end, since the count is the only length
  // given.
  virtual VyrIQelStPartition** GetFathers(unsigned int& n) = 0;
  virtual unsigned int GetNumberOfFathers() const = 0;
  virtual VyrIQelStPartition** GetSons(unsigned int& n) = 0;
  virtual unsigned int GetNumberOfSons() const = 0;
  virtual unsigned int GetNumberOfObjects() const = 0;
  // Takes a plain int, as GetFirst does, where GetComposition takes the enumeration; the compiler
  // cannot catch a wrong kind here.
  virtual int GetNumberOf(int type) const = 0;
  virtual HRESULT GetComposition(VyrQelStTypeOfObject type, VyrQelStListOfObjects& objects) = 0;
  virtual int GetFatherOrientation(unsigned int father) const = 0;
  virtual void SetSmoothable(int on, int propagate) = 0;
  virtual void SetTopoOptimizable(int on, int propagate) = 0;
  virtual HRESULT CreateNode(VyrQelPointOnSupport* point, VyrQelStNode*& node) = 0;
  // The mode argument is what separates this overload from the one above. The coordinates come as
  // a bare pointer, so their number is not checked.
  virtual HRESULT CreateNode(double* coordinates, VyrQelStNode*& node, int mode) = 0;
  virtual HRESULT CreateEdge(int n, VyrQelStNode** nodes, VyrQelStEdge*& edge) = 0;
  // Built from edges, not from nodes, so the edges must exist first. A triangle with straight
  // two-node edges takes three CreateNode calls, three CreateEdge calls with n = 2 and then one
  // CreateFace call with n = 3.
  virtual HRESULT CreateFace(int n, VyrQelStEdge** edges, VyrQelStFace*& face) = 0;
  // Has no result code, so the returned pointer is the only sign of failure; test it before use.
  virtual VyrQelStObject* CreateObject(VyrQelStTypeOfObject type, int n, VyrQelStObject** fathers) = 0;
  virtual HRESULT CreateObject(VyrIQelConnectivity* connectivity, int n, VyrQelStNode** nodes, VyrQelStObject*& object, unsigned char reuse) = 0;
  virtual HRESULT CreateIntNode(VyrQelStObject* object, VyrQelPointOnSupport* point, VyrQelStIntNode*& node) = 0;
  virtual int IsActiveSpec(VyrIQelStSpec* spec) = 0;
  virtual VyrIQelStSpec* GetActiveSpec() const = 0;
  virtual HRESULT SetGeometry(VyrQelTessGeometry* geometry) = 0;
  virtual VyrQelTessGeometry* GetGeometry() const = 0;
  virtual HRESULT AddSubGeometry(VyrQelStSubGeometry* subGeometry) = 0;
  virtual HRESULT RemoveSubGeometry(VyrQelStSubGeometry* subGeometry) = 0;
  virtual HRESULT GetSubGeometries(VyrQelList<VyrQelStSubGeometry>& subGeometries) = 0;
  virtual HRESULT DeleteSubGeometries() = 0;
  virtual VyrQelStMeshState GetMeshState() = 0;
  virtual void SetMeshState(VyrQelStMeshState state) = 0;
  virtual const char* GetName() const = 0;
  // Read the next partition before calling Remove on this one, because the link is reached only
  // through the partition itself.
  virtual VyrIQelStPartition* GetNext() const = 0;
  virtual unsigned int GetTag() const = 0;
  // A value written through this pointer changes the tag without passing through SetTag, so any
  // work an implementation does there is skipped.
  virtual unsigned int* GetPTag() = 0;
  virtual HRESULT LocateOnSupport(int mode) = 0;
  virtual HRESULT ProjectOnSupport(int& count) = 0;
  virtual int Check() = 0;
  virtual int CheckItSelf() = 0;
  virtual int CheckMesh(int level) = 0;
  virtual void Dump(int level) = 0;
  virtual void* Export() = 0;
  virtual void* GetExported() const = 0;
  // The entity is untyped: whoever reads it back with GetExported must cast to the type that was
  // stored, and the compiler cannot check the cast.
  virtual void SetExported(void* entity) = 0;
  virtual void SetExportedTag(unsigned int tag) = 0;
  virtual unsigned int* GetPExportedTag() = 0;
  virtual unsigned int GetTimeStamp() const = 0;
  virtual HRESULT AddActive(VyrQelStObject* object) = 0;
  virtual HRESULT RemoveActive(VyrQelStObject* object) = 0;
  virtual VyrQelStObject* GetFirst(int type) const = 0;
  virtual const unsigned char* GetFathersAttribut() const = 0;
  virtual HRESULT Import(VyrQelStObject* source, VyrQelStObject*& copy) = 0;
  virtual VyrQelPointOnSupport* CreatePoint() const = 0;
  virtual HRESULT ComputeMeshCondition(VyrQelStSpecCondition& condition) = 0;
  // A setter despite its form: it returns nothing and marks the partition, while IsOptimized is
  // the query. PostProcessed and UnPostProcessed follow the same pattern.
  virtual void Optimized() = 0;
  virtual void UnOptimized() = 0;
  virtual int IsOptimized() const = 0;
  virtual void PostProcessed() = 0;
  virtual void UnPostProcessed() = 0;
  virtual int IsPostProcessed() const = 0;
  virtual void Empty(int withFathers) = 0;
  virtual HRESULT EmptyWithSpec(int withFathers, int force, int skipIfEmpty) = 0;
  virtual void EmptyNonBoundingObjects() = 0;
  virtual int IsEmpty() const = 0;
  // Leaves one son out of the test, so a caller working on that son can ask about the others.
  virtual int IsSonsEmpty(VyrIQelStPartition* except) const = 0;
  virtual int IsSonsEmpty() const = 0;
  virtual int GetElements(VyrQelStStack& stack) = 0;
  virtual int GetElements(VyrQelStListOfObjects& elements) = 0;
  virtual int GetLinkedElements(VyrQelStStack& stack) = 0;
  virtual HRESULT ComputeBox(VyrMathBox& box) = 0;
  // The call sets the pointer starts itself, so pass an int* variable; an array does not bind to
  // this parameter. The same holds for ComputeDomains.
  virtual int GetContours(VyrQelStListOfPartitions& contours, int*& starts, int withVertices) = 0;
  virtual int ComputeDomains(VyrQelStListOfObjects& objects, int*& starts, int manifoldOnly) = 0;
  virtual void GetPartitions3D(VyrQelStListOfPartitions& partitions) = 0;
  virtual int OrientFrom(VyrQelStObject* seed) = 0;
  virtual int IsCondensable(VyrQelStObject* object) const = 0;
  virtual int IsSplitable(VyrQelStObject* object) const = 0;
  virtual int IsSmoothable() const = 0;
  virtual int IsTopoOpimizable() const = 0;
  virtual int IsFrozen() const = 0;
  virtual void Freeze() = 0;
  virtual void UnFreeze() = 0;
  virtual int IsSimplexOnly() const = 0;
  // Not the opposite of SetNoSimplex: the two are separate settings with their own queries, so
  // turning one off does not turn the other on.
  virtual void SetSimplexOnly(int on) = 0;
  virtual int IsNoSimplex() const = 0;
  virtual void SetNoSimplex(int on) = 0;
  virtual int IsNoAssociativity() const = 0;
  virtual void SetNoAssociativity(int on) = 0;
  // Test the answer against 0, not against 1: the type is unsigned int and no particular non-zero
  // value is promised. This applies to the other kinship tests too.
  virtual unsigned int IsASon(VyrIQelStPartition* partition) const = 0;
  virtual unsigned int IsAFather(VyrIQelStPartition* partition) const = 0;
  virtual unsigned int IsABrother(VyrIQelStPartition* partition) const = 0;
  virtual HRESULT GetAllSons(VyrQelStListOfPartitions& sons) = 0;
  virtual HRESULT GetAllFathers(VyrQelStListOfPartitions& fathers) = 0;
  virtual HRESULT GetMeshedSons(VyrQelStListOfPartitions& sons) = 0;
  virtual unsigned int IsAnAncestor(VyrIQelStPartition* partition) const = 0;
  virtual unsigned int IsADescendant(VyrIQelStPartition* partition) const = 0;
  virtual HRESULT ActiveSpec(VyrIQelStSpec* spec) = 0;
  virtual VyrIQelStSpec** GetSpecs(unsigned int& n) = 0;
  virtual VyrQelPointOnSupport* GetWorkPoint() = 0;
  virtual void* GetWork() const = 0;
  // There is one slot and no key, so a nested algorithm that stores its own pointer replaces the
  // one its caller left. Save and restore it around such calls.
  virtual void SetWork(void* work) = 0;
  virtual HRESULT GetAllComposition(VyrQelStTypeOfObject type, VyrQelStStack& stack) = 0;
  // Do not test the result as a boolean. S_OK is 0 and S_FALSE is 1, so a bare if would skip its
  // branch for S_OK and enter it for S_FALSE, the reverse of IsNotOnSupport, which returns an int.
  virtual HRESULT IsLocatedOnSupport(int highlight) = 0;
  virtual HRESULT EstimateCenter(double* center) = 0;
  virtual void CopyAttributes(VyrIQelStPartition* source) = 0;
  virtual void ResetAttributes() = 0;
  virtual void SetBase(VyrBaseUnknown* base) = 0;
  virtual VyrBaseUnknown* GetBase() const = 0;
  virtual void SetTag(unsigned int tag) = 0;
  virtual double GetMeshSize() const = 0;
  virtual void SetMeshSize(double size) = 0;
  virtual double GetMinMeshSize() const = 0;
  virtual void SetMinMeshSize(double size) = 0;
  virtual void ResetMeshSizes() = 0;
  virtual HRESULT GetGeometries(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const = 0;
  virtual HRESULT ComputeMeshArea(double& area) = 0;
  virtual bool IsCircularContour() = 0;
  // Each point is three consecutive doubles: coordinate k of point i is points[i][k], at flat
  // offset 3 * i + k, so the second coordinate of point 2 lies at offset 7.
  virtual bool IsOblongContour(int& nbPoints, double (*points)[3]) = 0;
  virtual bool IsTopologyHole() = 0;
  // Returns an object rather than a yes or no, so the test is against null.
  virtual VyrBaseUnknown* IsInTopologicalHole() const = 0;
  virtual bool IsADisc(int mode) const = 0;
  virtual HRESULT ReleaseDiscrtRep() = 0;
  virtual void ActivateAllDiscrtReps() = 0;
  virtual int IsOnPlanarSupportAroundHoleContour(int n, double a, double b) = 0;
  // Takes the same three leading arguments as the test above; pass the same values to both so that
  // the plane describes the zone that was tested.
  virtual HRESULT GetMeanPlaneAroundHoleContour(int n, double a, double b, VyrMathPlane& plane) = 0;
  virtual VyrIQelStPartition* GetSupport(VyrIQelStPartition* partition) = 0;
  virtual VyrQelPointOnSupport* GetReferencePoint() const = 0;
  virtual void SetReferencePoint(VyrQelPointOnSupport* point) = 0;
  virtual VyrIQelStSpec* GetCurrentSpec(VyrIQelStSpec* excluded) = 0;
  virtual int IsNotOnSupport() const = 0;
  virtual void SetIdle(unsigned char idle) = 0;
  virtual unsigned char IsIdle() const = 0;
  virtual HRESULT GetFeatureRibDomains(VyrRawCollint& domains) const = 0;
  virtual HRESULT GetGeometricFeatures(VyrQelList<VyrQelGeometricFeature>& features) const = 0;
  virtual int GetWorkInt() const = 0;
  // Separate from the pointer kept by SetWork, but equally a single slot that the next user
  // overwrites.
  virtual void SetWorkInt(int value) = 0;
  virtual int IsOrphan() const = 0;
};

using VyrIQelStPartition_var = VyrHandle<VyrIQelStPartition>;
