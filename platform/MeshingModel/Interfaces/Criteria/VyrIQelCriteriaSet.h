// A criteria set: the criteria that judge elements, each with its limits per element type.
//
// For each criterion the set keeps whether it is active and a list of limit records
// (`VyrQelCriterionRecord`), at most one per element type plus one for every other type. An element
// is rated by each active criterion that has a record for its type (its own, else the one for any
// type) and that measures it; `Evaluate` gathers the ratings (`VyrQelCriteriaEvaluation`).
//
// Reference counted; made by `VyrQelCriteriaSetServices` (empty, or read from a file) and copied by
// `VyrQelCriteriaSetServicesPrivate`.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrUnicodeString.h"

class VyrIQelConnectivity;
class VyrIQelCriterion;
class VyrQelGeometricalEngine;
struct VyrQelCriteriaEvaluation;
struct VyrQelCriterionRecord;

extern const IID IID_VyrIQelCriteriaSet;

class VyrIQelCriteriaSet : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelCriteriaSet)

public:
  // The name of the set (the file's set name), kept with the set-wide settings.
  virtual const VyrUnicodeString& GetName() const = 0;
  virtual void SetName(const VyrUnicodeString& name) = 0;

  // Rates the element that the engine holds. E_INVALIDARG for an empty engine. A criterion that
  // compares the element with its support geometry does not rate an element loaded from coordinates
  // alone, which has no support to compare with. An element that no active criterion applies to gets
  // an empty record and S_FALSE.
  virtual HRESULT Evaluate(VyrQelGeometricalEngine& engine, VyrQelCriteriaEvaluation& record) const = 0;

  // The criteria of the set, in the order they were added (1-based).
  virtual int GetNumberOfCriteria() const = 0;
  virtual VyrIQelCriterion* GetCriterion(int index) const = 0;
  virtual bool HasCriterion(const char* name) const = 0;
  virtual bool HasCriterion(const VyrIQelCriterion* criterion) const = 0;

  // Whether a criterion of the set takes part in the rating. E_FAIL when the set does not hold it.
  virtual HRESULT SetActivity(const VyrIQelCriterion* criterion, int active) = 0;
  virtual HRESULT GetActivity(const VyrIQelCriterion* criterion, int& active) const = 0;

  // The records of a criterion (borrowed, valid until the set changes). E_FAIL when the set does
  // not hold the criterion; a held criterion may have no record (count 0).
  virtual HRESULT GetRecords(const VyrIQelCriterion* criterion, int& count,
                             const VyrQelCriterionRecord*& records) const = 0;
  // The record that applies to an element type: its own, else the one for every type. E_FAIL when
  // there is none.
  virtual HRESULT GetRecord(const VyrIQelCriterion* criterion, const VyrIQelConnectivity* connectivity,
                            const VyrQelCriterionRecord*& record) const = 0;
  // Adds the criterion when the set does not hold it (active), and the record, replacing the one
  // of the same element type.
  virtual HRESULT AddRecord(const VyrIQelCriterion* criterion, const VyrQelCriterionRecord& record) = 0;
  // Replaces all the records of a criterion that the set holds; E_FAIL when it does not.
  virtual HRESULT SetRecords(const VyrIQelCriterion* criterion, int count, const VyrQelCriterionRecord* records) = 0;
  // Adds a criterion with no record yet (S_FALSE when held already).
  virtual HRESULT AddCriterion(const VyrIQelCriterion* criterion, int active) = 0;
  virtual HRESULT RemoveCriterion(const VyrIQelCriterion* criterion) = 0;
  // Empties the set (its name stays).
  virtual void Reset() = 0;

  // Every criterion with its activity and records on the print trace.
  virtual void Dump() const = 0;
};

using VyrIQelCriteriaSet_var = VyrHandle<VyrIQelCriteriaSet>;
