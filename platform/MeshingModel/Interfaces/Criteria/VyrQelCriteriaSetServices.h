// Making criteria sets: empty, or read from a criteria-set file.
//
// A criteria-set file is XML:
//
//   <CriteriaSet name="VyrQelStMeshQuadFree">
//     <Criterion name="MinAngle" active="1">
//       <Limits element="TR3" error="20" warning="25" ideal="60"/>
//       <Limits element="QD4" error="30" warning="40" ideal="90"/>
//     </Criterion>
//     <Criterion name="MaxLength">
//       <Limits error="100000" warning="10000"/>   <!-- for every element type -->
//     </Criterion>
//   </CriteriaSet>
//
// Optional attributes of a limit record: "ideal", "ideal2", "target", "target2", "flag", and
// "values" (numbers separated by blanks).
#pragma once

#include "VyrResult.h"

#include <string>

class VyrIQelCriteriaSet;
class VyrUnicodeString;

class VyrQelCriteriaSetServices
{
public:
  // A new empty set (one reference for the caller).
  static HRESULT CreateSet(VyrIQelCriteriaSet*& set);

  // A new set read from a criteria-set file. `flags` is reserved (0). On failure the set is null,
  // the result E_FAIL (E_INVALIDARG for an empty path), and the problem is written to the developer
  // log and kept for `GetLastLoadError`: a file that cannot be read, XML that is not well formed
  // (with its line), a root that is not "CriteriaSet", an unknown criterion or element type, a limit
  // that is missing or not a number.
  static HRESULT LoadSet(const VyrUnicodeString& path, VyrIQelCriteriaSet*& set, int flags);
  // The same from the text of such a file; `origin` names it in the messages.
  static HRESULT ReadSet(const std::string& text, const VyrUnicodeString& origin, VyrIQelCriteriaSet*& set);
  // Why the last load on this thread failed; empty after a success.
  static const std::string& GetLastLoadError();

  // The text of a set, which `ReadSet` reads back to an equal set.
  static HRESULT WriteSet(const VyrIQelCriteriaSet* set, std::string& text);
};
