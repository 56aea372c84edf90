// Stubs of the internal-contour record until it is written: no record is made, so the logo
// treatment finds no contour and changes nothing.
#include "VyrQelHashPTab.h"
#include "VyrQelTopAreaInternalContour.h"

VyrQelTopAreaInternalContour*
VyrQelTopAreaInternalContour::CreateInternalContour(VyrQelTopAreaOperSimplifyInternalContours*,
                                                    VyrQelTopAreaInternalContour*, VyrQelTopFaceContour*,
                                                    VyrQelTopFace*, VyrQelTopFaceContour*, unsigned int)
{
  VYR_NOT_YET("the records of internal contours");
  // Callers must test for null before they use the record.
  return nullptr;
}

// Defined here rather than in the class body; it destroys the members and releases nothing else.
VyrQelTopAreaInternalContour::~VyrQelTopAreaInternalContour() = default;

VyrQelListOfTopologicalObject& VyrQelTopAreaInternalContour::GetListOfBoundaryEdges(unsigned char)
{
  VYR_NOT_YET("the records of internal contours");
  // The list is returned by reference, so what the caller changes in it changes this object. The
  // argument is not read: each value gives the same list.
  return _BoundaryEdges;
}

void VyrQelTopAreaInternalContour::GetCurrentBoundaryEdges(VyrQelTopFaceContour*, int,
                                                           VyrQelListOfTopologicalObject& list)
{
  VYR_NOT_YET("the records of internal contours");
  // Emptied so that edges from an earlier call do not remain in the caller's list.
  list.RemoveAll();
}

unsigned char VyrQelTopAreaInternalContour::CheckListOfEdges()
{
  VYR_NOT_YET("the records of internal contours");
  return 1;
}

int VyrQelTopAreaInternalContour::IsIn(VyrQelTopEdge*) const
{
  VYR_NOT_YET("the records of internal contours");
  // A negative answer cannot be mistaken for a list position, 0 included.
  return -1;
}

void VyrQelTopAreaInternalContour::ResetListOfInternalEdges()
{
  VYR_NOT_YET("the records of internal contours");
}

unsigned char VyrQelTopAreaInternalContour::SearchLogoLikePattern(int)
{
  VYR_NOT_YET("the records of internal contours");
  // The argument is not read, so the answer is the same for each value.
  return 0;
}

void VyrQelTopAreaInternalContour::Dump(unsigned char) const
{
  VYR_NOT_YET("the records of internal contours");
}
