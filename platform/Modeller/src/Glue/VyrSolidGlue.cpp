/*
 * Fuses solids so that touching ones share their boundary. Returns false, leaving the output
 * untouched, on failure or when nothing was modified; the input shapes stay unaltered.
 */
#include "VyrSolidGlue.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>

extern "C" bool VyrGlueSolids(const TopTools_ListOfShape& solids, TopoDS_Shape& glued)
{
  BRepAlgoAPI_BuilderAlgo glue;
  glue.SetArguments(solids);
  glue.SetRunParallel(false);  // the same input gives the same shape
  glue.SetNonDestructive(true);
  glue.Build();
  if (!glue.IsDone() || glue.HasErrors() || !glue.HasModified())
    return false;
  glued = glue.Shape();
  return true;
}
