// The geometry query entry points of an outside octree mesher: flat functions with short names over
// one process-wide current cell database (InitGeomFortran).
//
// Every argument is passed by address. Cells are named by their record numbers (1-based, 0 for none).
// Edge parameters are normalised from 0 at the start to 1 at the end; face parameters are the
// surface's own. The guarded functions catch a modeller error, print "Error in : <name>", write 4 into
// their status when they have one and return 1; otherwise they return 0.
#pragma once

#include "VyrQelBDTopoAttrb.h"
#include "VyrQelUV.h"
#include "VyrQelUVW.h"
#include "VyrQelXYZ.h"

class VyrQelGeomOperators;

// Makes the database current, with the cell array it holds now.
void InitGeomFortran(VyrQelGeomOperators* operators);
// Record n of the current database (null for 0).
Attrb* GetAttribute(int n);
// Prints the calling thread's stack on standard output.
int ehrtra();

extern "C"
{
  int octpdum(...);

  // Geometry.
  int ocogcep(int* cell, VyrQelXYZ* point, int* mode, VyrQelXYZ* result, VyrQelUV* uv, double* distance,
              int* status);
  int ocogcfp(int* cell, VyrQelXYZ* point, int* mode, int* position, VyrQelXYZ* result, VyrQelUV* uv,
              double* distance, int* status);
  int ocogept(int* cell, VyrQelUV* uv, VyrQelXYZ* point, int* status);
  int ocogetg(int* cell, VyrQelUV* uv, VyrQelXYZ* derivative, double* norm);
  int ocogfpl(int* cell, VyrQelUV* uv, VyrQelXYZ* derivatives, int* status);
  int ocogfno(int* face, VyrQelUV* uv, VyrQelXYZ* normal, int* status);
  int ocogcur(int* cell, VyrQelUV* uv, double* curvature, int* status);
  int ocogeac(int* mode, int* edge, int* n, double* abscissas, double* parameters, VyrQelXYZ* points);
  int ocoglon(int* edge, double* length);
  int ocogboi(int* cell, VyrQelXYZ* low, VyrQelXYZ* high);
  int ocoglim(int* cell, VyrQelUV* low, VyrQelUV* high);
  int ocogepf(int* face, VyrQelUV* uv, int* position, int* status);
  int ocoge2f(int* edge, int* face, VyrQelXYZ* point, VyrQelUV* t, VyrQelUV* uv);
  int ocogv2f(int* vertex, int* face, VyrQelXYZ* point, VyrQelUV* uv);
  int ocogv2e(int* vertex, int* edge, double* t);
  int ocogepl(int* edge, VyrQelUV* t1, VyrQelUV* t2, void* unused, VyrQelXYZ* p1, VyrQelXYZ* p2,
              VyrQelXYZ* origin, VyrQelXYZ* directions, double* tolerance, VyrQelXYZ* point, double* t,
              int* found);
  int ocogfce(int* face, VyrQelXYZ* a, VyrQelXYZ* b, int* maximum, int* count, int* sides,
              double* tolerance, VyrQelXYZ* points, VyrQelUVW* parameters, int* status);
  int ocogpln(VyrQelXYZ* a, VyrQelXYZ* b, VyrQelXYZ* origin, VyrQelXYZ* directions, double* tolerance,
              VyrQelUV* t, VyrQelXYZ* point, int* kind);
  int ocogtol(double* tolerance);
  int ocogned(double* length, double* size);
  int ocogrec(int* face);
  int ocogcsu(int* a, int* b);

  // Topology.
  int octpve(int* edge, int* start, int* end);
  int ocedcf(int* edge, int* start, int* end, int* closed);
  int ocogbnd(int* cell, int* candidate, void* unused, int* result);
  int ocogfor(int* face, int* volume, int* orientation);
  int ocogsfc(int* a, int* b, int* face);
  int octplnk(int* a, int* b, int* common, int* type);
  int octpfr(int* cell, int* face, int* position);
  int octprel(int* cell, int* mode, void** iterator, int* related);
  int octpmsh(int* cell, int* maximum, int* volumes, int* count, int* multiple, int* overflow);
  int octpnxt(int* type, int* cell);
  int octpsiz(int* kind, int* size);
  int octpatt(int* cell, int* what, int* value);
  int octpsom(int* mode, int* cell, int* value);
  int octpflg(int* cell, int* flag, int* mode, int* value);
  int octpbox(int* mode, double* origin, double* size);
  int octpnam(int* cell, char* name);
  int ocogsup(int* cell, int* owner);
  int ocogfle(int* offsets, int* links, int* maximum);
  int ocwrdo(int* mode, void* unused, int* n, int* volumes, int* list, int* association, int* offsets,
             int* links);
}
