// The geometry query entry points of the outside octree mesher: thin adapters from record numbers
// of the current cell database to the operations of VyrQelGeomOperators.
#include "VyrQelGeomEntryPoints.h"

#include "VyrCell.h"
#include "VyrModellerError.h"
#include "VyrQelBDTopoRequire.h"
#include "VyrQelGeomOperators.h"
#include "VyrQelMath.h"
#include "VyrQelTraceServices.h"
#include "VyrStackTrace.h"
#include "VyrTrace.h"
#include "WdnTkCompatCtx.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace
{
// The unit that the entry points' broken invariants are raised under.
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomOperFortran";

// The current database: one at a time, for the whole process.
VyrQelGeomOperators* gOperators = nullptr;
// Kept beside gOperators so that GetAttribute can check a number without going through the
// operators; InitGeomFortran sets the two together.
VyrQelBDTopoAttrb* gAttributes = nullptr;

constexpr int kModellerErrorStatus = 4;
constexpr int kNameLength = 80;

// Requires a current database, so an entry point called before InitGeomFortran, or after it was
// given null, stops on the invariant and not on a null pointer.
VyrQelGeomOperators& Operators()
{
  VYR_QEL_BD_REQUIRE_IN(kSource, gOperators, "_Pattrb");
  return *gOperators;
}

// Record numbers start at 1, which leaves 0 to tell the caller that there is no record.
int NumberOf(const Attrb* record) { return record ? record->number : 0; }

// Runs a query in the modeller's error frame: a modeller error is reported under the entry point's
// name, writes 4 into the status when there is one, and makes the result 1.
template <class Query>
int Guarded(const char* name, int* status, Query&& query)
{
  try
  {
    // Declared inside the try, so the frame is already closed when the handler prints and flushes
    // the error.
    const WdnTkCompatCtx frame;
    query();
    return 0;
  }
  catch (VyrModellerError& error)
  {
    VyrQelTraceServices::_Print->TraPrint("Error in : %s \n", name);
    error.Flush();
    // The status is written only on an error. A caller that reads it, and not the return value,
    // has to clear it before the call.
    if (status)
      *status = kModellerErrorStatus;
    ehrtra();
    return 1;
  }
}
}  // namespace

// Makes a database current, or leaves none current when given null. Only pointers are kept and
// nothing is deleted here, so the operators have to stay alive until another database or null
// replaces them.
void InitGeomFortran(VyrQelGeomOperators* operators)
{
  gOperators = operators;
  gAttributes = operators ? operators->GetAttributes() : nullptr;
}

Attrb* GetAttribute(int n)
{
  // A number from outside that names no record answers none.
  if (n <= 0 || !gAttributes || n > gAttributes->GetSize())
    return nullptr;
  return gAttributes->GetInfo(n);
}

// The flush pushes the trace out of stdout's buffer at once, so it is not lost if the process ends
// abnormally afterwards.
int ehrtra()
{
  const VyrStackTrace stack;
  stack.Print(stdout, 0, 40);
  std::fflush(stdout);
  return 0;
}

extern "C"
{
  int octpdum(...) { return 0; }

  int ocogcep(int* cell, VyrQelXYZ* point, int* mode, VyrQelXYZ* result, VyrQelUV* uv, double* distance,
              int* status)
  {
    return Guarded("ocogcep", status, [&] {
      // This entry point has no position argument: -1 goes in and whatever ClosestPoint leaves
      // there is dropped. ocogcfp makes the same query with the caller's own position.
      int position = -1;
      Operators().ClosestPoint(GetAttribute(*cell), *point, *mode, position, *result, *uv, *distance, nullptr);
    });
  }

  int ocogcfp(int* cell, VyrQelXYZ* point, int* mode, int* position, VyrQelXYZ* result, VyrQelUV* uv,
              double* distance, int* status)
  {
    return Guarded("ocogcfp", status, [&] {
      Operators().ClosestPoint(GetAttribute(*cell), *point, *mode, *position, *result, *uv, *distance, nullptr);
    });
  }

  int ocogept(int* cell, VyrQelUV* uv, VyrQelXYZ* point, int* status)
  {
    return Guarded("ocogept", status, [&] { Operators().Eval(GetAttribute(*cell), *uv, *point); });
  }

  // Besides the derivative, gives the length of its first vector: (3, 4, 0) gives 5. There is no
  // status argument, so a modeller error shows only as the return value 1, and norm then keeps its
  // old value.
  int ocogetg(int* cell, VyrQelUV* uv, VyrQelXYZ* derivative, double* norm)
  {
    VYR_QEL_BD_REQUIRE_IN(kSource, derivative, "deriv");
    return Guarded("ocogetg", nullptr, [&] {
      Operators().EvalDeriv(GetAttribute(*cell), *uv, derivative);
      *norm = std::sqrt(derivative->x * derivative->x + derivative->y * derivative->y + derivative->z * derivative->z);
    });
  }

  int ocogfpl(int* cell, VyrQelUV* uv, VyrQelXYZ* derivatives, int* status)
  {
    return Guarded("ocogfpl", status, [&] { Operators().EvalDeriv(GetAttribute(*cell), *uv, derivatives); });
  }

  int ocogfno(int* face, VyrQelUV* uv, VyrQelXYZ* normal, int* status)
  {
    return Guarded("ocogfno", status, [&] { Operators().EvalNormal(GetAttribute(*face), *uv, *normal); });
  }

  int ocogcur(int* cell, VyrQelUV* uv, double* curvature, int* status)
  {
    return Guarded("ocogcur", status, [&] { Operators().EvalCurvat(GetAttribute(*cell), *uv, curvature); });
  }

  int ocogeac(int* mode, int* edge, int* n, double* abscissas, double* parameters, VyrQelXYZ* points)
  {
    // Only mode 1 computes anything; another mode leaves the outputs as they were and still
    // returns 0. The cast hands points on as rows of three doubles, which relies on VyrQelXYZ
    // being exactly x, y and z with no padding.
    return Guarded("ocogeac", nullptr, [&] {
      if (*mode == 1)
        Operators().EvalAbcissa(GetAttribute(*edge), *n, abscissas, parameters,
                                reinterpret_cast<double(*)[3]>(points));
    });
  }

  int ocoglon(int* edge, double* length)
  {
    return Guarded("ocoglon", nullptr, [&] { *length = Operators().GetCurveLength(GetAttribute(*edge)); });
  }

  int ocogboi(int* cell, VyrQelXYZ* low, VyrQelXYZ* high)
  {
    Operators().GetGeomBox(GetAttribute(*cell), *low, *high);
    return 0;
  }

  int ocoglim(int* cell, VyrQelUV* low, VyrQelUV* high)
  {
    Operators().GetParamBox(GetAttribute(*cell), *low, *high);
    return 0;
  }

  int ocogepf(int* face, VyrQelUV* uv, int* position, int* status)
  {
    return Guarded("ocogepf", status, [&] { Operators().GetPosition(GetAttribute(*face), *uv, *position); });
  }

  int ocoge2f(int* edge, int* face, VyrQelXYZ* point, VyrQelUV* t, VyrQelUV* uv)
  {
    Operators().GetFaceParam(GetAttribute(*edge), GetAttribute(*face), *point, *t, *uv);
    return 0;
  }

  int ocogv2f(int* vertex, int* face, VyrQelXYZ* point, VyrQelUV* uv)
  {
    Attrb* record = GetAttribute(*vertex);
    VYR_QEL_BD_REQUIRE_IN(kSource, record, "p");
    VyrQelGeomOperators& operators = Operators();
    Attrb* onFace = GetAttribute(*face);
    // uv is passed twice: once where ocoge2f passes the curve parameter t, and once as the result.
    // GetFaceParam therefore works on aliased arguments here.
    operators.GetFaceParam(record, onFace, *point, *uv, *uv);
    // A vertex that took the place of suppressed edges may lie off the p-curves: project it.
    if (record->block)
    {
      // Only uv is kept from the projection, replacing the value found above; the projected point
      // and its distance are locals and are dropped.
      int mode = 4, position = -1;
      VyrQelXYZ result{0, 0, 0};
      double distance = 0.0;
      operators.ClosestPoint(onFace, *point, mode, position, result, *uv, distance, nullptr);
    }
    return 0;
  }

  // Gives 0 for the vertex at which the edge's first use starts and 1 for every other vertex, so
  // the caller has to pass one of the edge's own vertices. On a closed edge, whose start and end
  // are the same vertex, the answer is 0.
  int ocogv2e(int* vertex, int* edge, double* t)
  {
    const Attrb* record = GetAttribute(*edge);
    VYR_QEL_BD_REQUIRE_IN(kSource, record, "p");
    const auto* use = static_cast<const Medus*>(record->firstUse);
    VYR_QEL_BD_REQUIRE_IN(kSource, use, "use");
    *t = use->start == GetAttribute(*vertex) ? 0.0 : 1.0;
    return 0;
  }

  // Has its own handler in place of Guarded, whose report adds the edge's record, its cell and the
  // two points. It returns 0 after an error too, so the return value does not tell whether the
  // intersection ran.
  int ocogepl(int* edge, VyrQelUV* t1, VyrQelUV* t2, void* /*unused*/, VyrQelXYZ* p1, VyrQelXYZ* p2,
              VyrQelXYZ* origin, VyrQelXYZ* directions, double* tolerance, VyrQelXYZ* point, double* t, int* found)
  {
    // Looked up ahead of the try because the handler reads the record as well.
    Attrb* record = GetAttribute(*edge);
    try
    {
      const WdnTkCompatCtx frame;
      Operators().IntersectCurve(record, *t1, *t2, *p1, *p2, *origin, directions, *tolerance, *point, *t, *found);
    }
    catch (VyrModellerError& error)
    {
      VyrQelTraceServices::_Print->TraPrint("Error in : ocogepl\n");
      error.Flush();
      if (record && record->cell)
        VyrQelTraceServices::_Print->TraPrint("Attr:%d Cell:%d \n", record->number,
                                              static_cast<int>(record->cell->GetTag()));
      VyrQelTraceServices::_Print->TraPrint("Xyz1:%f %f %f \n", p1->x, p1->y, p1->z);
      VyrQelTraceServices::_Print->TraPrint("Xyz2:%f %f %f \n", p2->x, p2->y, p2->z);
    }
    return 0;
  }

  int ocogfce(int* face, VyrQelXYZ* a, VyrQelXYZ* b, int* maximum, int* count, int* sides, double* tolerance,
              VyrQelXYZ* points, VyrQelUVW* parameters, int* status)
  {
    return Guarded("ocogfce", status, [&] {
      Operators().IntersectFace(GetAttribute(*face), *a, *b, *maximum, *count, sides, *tolerance, points, parameters);
    });
  }

  int ocogpln(VyrQelXYZ* a, VyrQelXYZ* b, VyrQelXYZ* origin, VyrQelXYZ* directions, double* tolerance, VyrQelUV* t,
              VyrQelXYZ* point, int* kind)
  {
    return Guarded("ocogpln", nullptr,
                   [&] { Operators().IntersectLinePlane(*a, *b, *origin, directions, *tolerance, *t, *point, *kind); });
  }

  int ocogtol(double* tolerance)
  {
    *tolerance = Operators().GetTolerance();
    return 0;
  }

  int ocogned(double* length, double* size) { return 1 + VyrQelMath::ComputeNumberOfNode(*length, *size); }

  // The return value is the answer of IsLinear, not an error code as in the guarded entry points.
  int ocogrec(int* face)
  {
    const Attrb* record = GetAttribute(*face);
    VYR_QEL_BD_REQUIRE_IN(kSource, record, "Attr");
    return Operators().IsLinear(record);
  }

  // Compares geometry pointers: two records match when they share one geometry object, not when
  // two separate objects have the same shape. Two records without geometry match as well.
  int ocogcsu(int* a, int* b)
  {
    const Attrb* first = GetAttribute(*a);
    const Attrb* second = GetAttribute(*b);
    VYR_QEL_BD_REQUIRE_IN(kSource, first && second, "p1 && p2");
    return first->geometry == second->geometry ? 1 : 0;
  }

  // -- Topology ------------------------------------------------------------------------------------

  int octpve(int* edge, int* start, int* end)
  {
    *start = 0;
    *end = 0;
    // Start and end are already 0 here, so a number that names no record gives 0 for both.
    const Attrb* record = GetAttribute(*edge);
    if (!record)
      return 0;
    const auto* use = static_cast<const Medus*>(record->firstUse);
    // The vertices are held on the uses and not on the record. AddEdge copies them from the last
    // use to each later one, so the first use is enough.
    VYR_QEL_BD_REQUIRE_IN(kSource, use, "euse");
    *start = NumberOf(use->start);
    *end = NumberOf(use->end);
    return 0;
  }

  // closed becomes -1 when the ends differ, 1 when the edge is closed and alone in its loops, and
  // 0 when it is closed but shares a loop or has a use without a face. A number that names no
  // record gives 0 for both ends, which are equal, and so ends with closed at 1.
  int ocedcf(int* edge, int* start, int* end, int* closed)
  {
    octpve(edge, start, end);
    if (*start != *end)
    {
      *closed = -1;
      return 0;
    }
    *closed = 1;
    const Attrb* record = GetAttribute(*edge);
    if (!record)
      return 0;
    // A closed edge closes its loop on its own when no other use lies in the same loop of the face,
    // whichever way that use runs: the loop is the index's absolute value, its sign the direction.
    for (auto* use = static_cast<const Medus*>(record->firstUse); use; use = use->nextOfEdge)
    {
      // A use without a face lies in no loop that the edge could close.
      if (!use->face)
      {
        *closed = 0;
        return 0;
      }
      // The face's first use is the one on which AddEdge hangs the face's chain of edge uses.
      const auto* faceUse = static_cast<const Mfcus*>(use->face->firstUse);
      // For a use in loop 2, another use in loop -2 is in the same loop and gives 0, while one in
      // loop 3 is passed over. An edge used twice in one loop meets its own second use here and
      // gives 0 too.
      for (const Medus* other = faceUse ? faceUse->firstEdgeUse : nullptr; other; other = other->nextOfFace)
        if (other != use && std::abs(other->loop) == std::abs(use->loop))
        {
          *closed = 0;
          return 0;
        }
    }
    return 0;
  }

  // The argument order turns round on the way: the cell comes first here, but IsBoundaryOf takes
  // the candidate first.
  int ocogbnd(int* cell, int* candidate, void* /*unused*/, int* result)
  {
    *result = Operators().IsBoundaryOf(GetAttribute(*candidate), GetAttribute(*cell));
    return 0;
  }

  // Volume 0 asks for the face's own orientation; any other number asks how the face bounds that
  // volume, and orientation is then the answer of IsBoundaryOf.
  int ocogfor(int* face, int* volume, int* orientation)
  {
    VyrQelGeomOperators& operators = Operators();
    if (*volume == 0)
      *orientation = operators.GetFaceOrientation(GetAttribute(*face));
    else
      *orientation = operators.IsBoundaryOf(GetAttribute(*face), GetAttribute(*volume));
    return 0;
  }

  int ocogsfc(int* a, int* b, int* face)
  {
    *face = NumberOf(Operators().GetCommonFace(GetAttribute(*a), GetAttribute(*b)));
    return 0;
  }

  int octplnk(int* a, int* b, int* common, int* type)
  {
    // With no common cell this is null, and both common and type come out as 0.
    const Attrb* cell = Operators().GetCommonCell(GetAttribute(*a), GetAttribute(*b));
    *common = NumberOf(cell);
    *type = static_cast<int>(VyrQelBDTopoAttrb::GetGeomType(cell));
    return 0;
  }

  int octpfr(int* cell, int* face, int* position)
  {
    *position = Operators().GetRadialPosition(GetAttribute(*cell), GetAttribute(*face));
    return 0;
  }

  // One step of a walk whose state the caller carries. related at 0 starts the walk by clearing
  // the iterator; after that the caller passes both back unchanged. The end is reported as 0, so
  // one more call with that value starts again from the beginning.
  int octprel(int* cell, int* mode, void** iterator, int* related)
  {
    if (*related == 0)
      *iterator = nullptr;
    *related = NumberOf(Operators().GetNextUse(GetAttribute(*cell), *mode, *iterator));
    return 0;
  }

  // Lists the volumes a cell belongs to, each once, in an array with room for maximum numbers. A
  // full list ends the search early, before multiple is worked out: with a maximum of 2 and three
  // volumes, count is 2, overflow is 1 and multiple stays 0.
  int octpmsh(int* cell, int* maximum, int* volumes, int* count, int* multiple, int* overflow)
  {
    *count = 0;
    *multiple = 0;
    *overflow = 0;
    VyrQelGeomOperators& operators = Operators();
    const Attrb* record = GetAttribute(*cell);
    VYR_QEL_BD_REQUIRE_IN(kSource, record, "p");
    // Appends a volume once; false when the list is full.
    auto append = [&](const Attrb* volume) {
      // A use with no volume adds nothing, but it must not end the walk, hence true.
      if (!volume)
        return true;
      // Duplicates are looked for before the room is checked, so meeting a listed volume again
      // when the list is full is not an overflow.
      for (int i = 0; i < *count; ++i)
        if (volumes[i] == volume->number)
          return true;
      if (*count >= *maximum)
      {
        *overflow = 1;
        return false;
      }
      volumes[(*count)++] = volume->number;
      return true;
    };
    switch (VyrQelBDTopoAttrb::GetGeomType(record))
    {
    case VyrQelGeomVertex:
    case VyrQelGeomEdge:
    {
      void* faces = nullptr;
      while (const Attrb* face = operators.GetNextUse(record, 1, faces))
      {
        // faces carries the outer walk from call to call, while first starts at null for each
        // face, so only the first answer for that face is taken.
        void* first = nullptr;
        if (!append(operators.GetNextUse(face, 1, first)))
          return 0;
      }
      break;
    }
    // A face has a use for each volume it was added to, so its own use chain gives the volumes
    // directly.
    case VyrQelGeomFace:
      for (auto* use = static_cast<const Mfcus*>(record->firstUse); use; use = use->nextOfFace)
        if (!append(use->volume))
          return 0;
      break;
    case VyrQelGeomVolume:
      if (!append(record))
        return 0;
      break;
    default:
      break;
    }
    *multiple = *count > 1 ? 1 : 0;
    return 0;
  }

  // Cell 0 asks for the first record of the type. Any other number moves on to the next record in
  // its chain, and type is not looked at. The end of the chain gives 0, so a caller that goes on
  // after it starts over.
  int octpnxt(int* type, int* cell)
  {
    if (*cell != 0)
    {
      const Attrb* record = GetAttribute(*cell);
      VYR_QEL_BD_REQUIRE_IN(kSource, record, "p");
      *cell = NumberOf(record->next);
      return 0;
    }
    Attrb* first = nullptr;
    Operators().Next(*type, first);
    *cell = NumberOf(first);
    return 0;
  }

  // A positive kind counts uses, its negative counts the cells themselves, and 0 or an unknown
  // negative counts all records; an unknown positive kind gives 0. A face added to two volumes
  // counts twice under the face kind and once under its negative. For volumes both signs give the
  // same number.
  int octpsiz(int* kind, int* size)
  {
    VyrQelGeomOperators& operators = Operators();
    const int k = *kind;
    auto isKind = [](int value) {
      return value == VyrQelGeomVertex || value == VyrQelGeomEdge || value == VyrQelGeomFace ||
             value == VyrQelGeomVolume;
    };
    const bool known = isKind(k);
    const bool knownNegative = k < 0 && isKind(-k);
    if (known)
      *size = operators.GetNumberOfCellUse(k);
    else if (k > 0)
      *size = 0;
    else if (knownNegative)
      *size = operators.GetNumberOfCell(-k);
    else
      *size = operators.GetNumberOfCell(0);
    return 0;
  }

  int octpatt(int* cell, int* what, int* value)
  {
    const Attrb* record = GetAttribute(*cell);
    VYR_QEL_BD_REQUIRE_IN(kSource, record, "p");
    switch (*what)
    {
    case 2:
      *value = static_cast<int>(VyrQelBDTopoAttrb::GetGeomType(record));
      return 0;
    case 3:
      *value = 0;
      if (!record->firstUse)
        return 0;
      // firstUse carries no type of its own: the record's type decides which use structure it
      // points to, and a wrong cast would read another structure's fields.
      switch (VyrQelBDTopoAttrb::GetGeomType(record))
      {
      case VyrQelGeomVertex:
        *value = NumberOf(static_cast<const Mvtus*>(record->firstUse)->face);
        break;
      case VyrQelGeomEdge:
        *value = NumberOf(static_cast<const Medus*>(record->firstUse)->edge);
        break;
      case VyrQelGeomFace:
      case VyrQelGeomVolume:
        *value = NumberOf(static_cast<const Mfcus*>(record->firstUse)->face);
        break;
      default:
        break;
      }
      return 0;
    case 5:
      *value = record->count;
      return 0;
    case 10:
      *value = record->number;
      return 0;
    default:
      VyrFatalErrorSimple("0", kSource, __LINE__);
    }
  }

  // Mode 1 reads the record's count and any other mode overwrites it. On a face this is the field
  // that AddEdge reads as the current loop number, so writing it decides where the next ordered
  // edge use goes.
  int octpsom(int* mode, int* cell, int* value)
  {
    Attrb* record = GetAttribute(*cell);
    VYR_QEL_BD_REQUIRE_IN(kSource, record, "p");
    if (*mode == 1)
      *value = record->count;
    else
      record->count = *value;
    return 0;
  }

  // Mode 1 reads the flag; any other mode sets it when value is nonzero and clears it when value
  // is 0. A flag outside 0 to 9 reads as 0 and is ignored on writing. Without a database, or for
  // cell 0, the result is 1 and value is left alone.
  int octpflg(int* cell, int* flag, int* mode, int* value)
  {
    Attrb* record = GetAttribute(*cell);
    if (!gAttributes || *cell == 0)
      return 1;
    VYR_QEL_BD_REQUIRE_IN(kSource, record, "p");
    if (*mode == 1)
      *value = VyrQelBDTopoAttrb::GetFlag(record, *flag);
    else if (*value)
      VyrQelBDTopoAttrb::SetFlag(record, *flag);
    else
      VyrQelBDTopoAttrb::ResetFlag(record, *flag);
    return 0;
  }

  // The origin comes before the size here and after it in the operators' methods. Both are plain
  // double pointers, so the compiler would not notice a swap.
  int octpbox(int* mode, double* origin, double* size)
  {
    if (*mode == 1)
      Operators().GetBoxSizeAndOrigin(size, origin);
    else
      Operators().SetBoxSizeAndOrigin(size, origin);
    return 0;
  }

  // Fills a blank-padded field of exactly 80 characters with no terminating zero, so name must
  // have room for all 80. A name of 12 characters is followed by 68 blanks.
  int octpnam(int* cell, char* name)
  {
    // Zeroed so that the field comes out all blank if GetName writes nothing. GetName stores at
    // most 79 characters and a zero, which keeps the padding length above 0.
    char buffer[kNameLength + 1] = {};
    Operators().GetName(GetAttribute(*cell), buffer);
    const std::size_t length = std::strlen(buffer);
    std::memcpy(name, buffer, length);
    std::memset(name + length, ' ', kNameLength - length);
    return 0;
  }

  int ocogsup(int* cell, int* owner)
  {
    const Attrb* record = GetAttribute(*cell);
    VYR_QEL_BD_REQUIRE_IN(kSource, record, "pattr");
    *owner = NumberOf(record->owner);
    return 0;
  }

  int ocogfle(int* offsets, int* links, int* maximum)
  {
    *maximum = Operators().GetUpwardLinks(offsets, links);
    return 0;
  }

  int ocwrdo(int* mode, void* /*unused*/, int* n, int* volumes, int* list, int* association, int* offsets, int* links)
  {
    VyrQelGeomOperators& operators = Operators();
    // Comes before the call for the links, which takes the same association and offsets.
    operators.GetAssociativitySize(association, offsets, *n, list);
    operators.GetAssociativityLinks(association, offsets, links);
    if (*mode == 1)
    {
      volumes[0] = 0;
      return 0;
    }
    // Volume numbers go out in chain order with no count and no end mark, so the caller's array
    // must hold as many numbers as the database has volumes.
    int i = 0;
    Attrb* volume = nullptr;
    while (operators.Next(VyrQelGeomVolume, volume))
      volumes[i++] = volume->number;
    return 0;
  }
}
