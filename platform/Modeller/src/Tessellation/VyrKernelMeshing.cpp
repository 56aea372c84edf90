#include "VyrKernelMeshing.h"

#include <BRepMesh_BoundaryParamsRangeSplitter.hxx>
#include <BRepMesh_ConeRangeSplitter.hxx>
#include <BRepMesh_Context.hxx>
#include <BRepMesh_CylinderRangeSplitter.hxx>
#include <BRepMesh_DefaultRangeSplitter.hxx>
#include <BRepMesh_DelaunayBaseMeshAlgo.hxx>
#include <BRepMesh_DelaunayDeflectionControlMeshAlgo.hxx>
#include <BRepMesh_DelaunayNodeInsertionMeshAlgo.hxx>
#include <BRepMesh_FaceDiscret.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepMesh_MeshAlgoFactory.hxx>
#include <BRepMesh_NURBSRangeSplitter.hxx>
#include <BRepMesh_SphereRangeSplitter.hxx>
#include <BRepMesh_TorusRangeSplitter.hxx>
#include <IMeshTools_MeshAlgoFactory.hxx>
#include <algorithm>
#include <typeinfo>
#include <utility>

namespace
{
// The kernel's Delaunay triangulation files each circumcircle it makes under every cell of a grid
// that the circle's box overlaps, and keeps those entries until the face is done, even for circles
// it has deleted. The first sweep over a face's boundary nodes makes long triangles whose circles
// span most of the grid, so a face of some ten thousand boundary nodes took over 100 MB on a grid
// of 17 by 17. A point only ever looks in its own cell, which holds every circle that can contain
// it in the order they were made, whatever the grid: a coarser one finds the same circles in the
// same order, in fewer entries, at the cost of longer lists to walk. Half the kernel's grid a side
// takes a quarter of the entries of the circles that span it and walks lists at most four times as
// long; a coarser one saves little more.
constexpr int kCellsDivisor = 2;
constexpr int kFewestCells = 5;  // a side: the kernel's own grid for a face of more than 100 nodes

int Lean(int cells) { return cells > kFewestCells ? std::max(kFewestCells, cells / kCellsDivisor) : cells; }

template <class KernelAlgo>
class LeanAlgo : public KernelAlgo
{
protected:
  std::pair<Standard_Integer, Standard_Integer> getCellsCount(const Standard_Integer vertices) override
  {
    const std::pair<Standard_Integer, Standard_Integer> kernel = KernelAlgo::getCellsCount(vertices);
    return {Lean(kernel.first), Lean(kernel.second)};
  }
};

template <class KernelAlgo>
Handle(IMeshTools_MeshAlgo) Remake(const IMeshTools_MeshAlgo& kernel)
{
  auto* lean = new LeanAlgo<KernelAlgo>();
  lean->SetPreProcessSurfaceNodes(static_cast<const KernelAlgo&>(kernel).IsPreProcessSurfaceNodes());
  return lean;
}

template <class RangeSplitter>
using NodeInsertion = BRepMesh_DelaunayNodeInsertionMeshAlgo<RangeSplitter, BRepMesh_DelaunayBaseMeshAlgo>;
template <class RangeSplitter>
using DeflectionControl =
    BRepMesh_DelaunayDeflectionControlMeshAlgo<RangeSplitter, BRepMesh_DelaunayBaseMeshAlgo>;

struct Remaker
{
  const std::type_info& kind;
  Handle(IMeshTools_MeshAlgo) (*remake)(const IMeshTools_MeshAlgo&);
};

template <class KernelAlgo>
Remaker RemakerOf()
{
  return {typeid(KernelAlgo), &Remake<KernelAlgo>};
}

// Every algorithm of the kernel's factory that sizes its grid by the face; the plain Delaunay one
// keeps the kernel's smallest grid already.
const Remaker kRemakers[] = {
    RemakerOf<NodeInsertion<BRepMesh_DefaultRangeSplitter>>(),
    RemakerOf<NodeInsertion<BRepMesh_CylinderRangeSplitter>>(),
    RemakerOf<NodeInsertion<BRepMesh_SphereRangeSplitter>>(),
    RemakerOf<NodeInsertion<BRepMesh_ConeRangeSplitter>>(),
    RemakerOf<NodeInsertion<BRepMesh_TorusRangeSplitter>>(),
    RemakerOf<DeflectionControl<BRepMesh_BoundaryParamsRangeSplitter>>(),
    RemakerOf<DeflectionControl<BRepMesh_NURBSRangeSplitter>>(),
};

class LeanFactory : public IMeshTools_MeshAlgoFactory
{
public:
  Handle(IMeshTools_MeshAlgo)
      GetAlgo(const GeomAbs_SurfaceType type, const IMeshTools_Parameters& parameters) const override
  {
    const Handle(IMeshTools_MeshAlgo) kernel = _kernel->GetAlgo(type, parameters);
    if (kernel.IsNull())
      return kernel;
    const std::type_info& kind = typeid(*kernel);
    const auto* found = std::find_if(std::begin(kRemakers), std::end(kRemakers),
                                     [&kind](const Remaker& remaker) { return remaker.kind == kind; });
    return found == std::end(kRemakers) ? kernel : found->remake(*kernel);
  }

private:
  Handle(BRepMesh_MeshAlgoFactory) _kernel = new BRepMesh_MeshAlgoFactory();
};
}  // namespace

void VyrMeshWithKernel(const TopoDS_Shape& shape, const IMeshTools_Parameters& settings)
{
  BRepMesh_IncrementalMesh mesher;
  mesher.SetShape(shape);
  mesher.ChangeParameters() = settings;
  const Handle(BRepMesh_Context) context = new BRepMesh_Context(settings.MeshAlgo);
  context->SetFaceDiscret(new BRepMesh_FaceDiscret(new LeanFactory()));
  mesher.Perform(context);
}
