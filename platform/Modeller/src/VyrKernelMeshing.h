// The kernel's mesh of every face of a shape, with the kernel's own algorithms, in less memory.
// Private to the modeller's sources.
#pragma once

#include <IMeshTools_Parameters.hxx>
#include <TopoDS_Shape.hxx>

// Meshes every face of the shape as BRepMesh_IncrementalMesh does with these settings, through a
// face algorithm factory that makes the same algorithms with a coarser grid of circumcircles.
void VyrMeshWithKernel(const TopoDS_Shape& shape, const IMeshTools_Parameters& settings);
