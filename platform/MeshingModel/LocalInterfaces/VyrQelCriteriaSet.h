// The criteria set of the platform: criteria in the order they were added, each with its activity
// and its limit records.
#pragma once

#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriterionRecord.h"

#include <vector>

class VyrQelCriteriaSet final : public VyrIQelCriteriaSet
{
  VYR_DECLARE_CLASS(VyrQelCriteriaSet)

public:
  VyrQelCriteriaSet() = default;

  const VyrUnicodeString& GetName() const override { return _name; }
  void SetName(const VyrUnicodeString& name) override { _name = name; }
  HRESULT Evaluate(VyrQelGeometricalEngine& engine, VyrQelCriteriaEvaluation& record) const override;
  int GetNumberOfCriteria() const override { return static_cast<int>(_entries.size()); }
  VyrIQelCriterion* GetCriterion(int index) const override;
  bool HasCriterion(const char* name) const override;
  bool HasCriterion(const VyrIQelCriterion* criterion) const override;
  HRESULT SetActivity(const VyrIQelCriterion* criterion, int active) override;
  HRESULT GetActivity(const VyrIQelCriterion* criterion, int& active) const override;
  HRESULT GetRecords(const VyrIQelCriterion* criterion, int& count, const VyrQelCriterionRecord*& records) const override;
  HRESULT GetRecord(const VyrIQelCriterion* criterion, const VyrIQelConnectivity* connectivity,
                    const VyrQelCriterionRecord*& record) const override;
  HRESULT AddRecord(const VyrIQelCriterion* criterion, const VyrQelCriterionRecord& record) override;
  HRESULT SetRecords(const VyrIQelCriterion* criterion, int count, const VyrQelCriterionRecord* records) override;
  HRESULT AddCriterion(const VyrIQelCriterion* criterion, int active) override;
  HRESULT RemoveCriterion(const VyrIQelCriterion* criterion) override;
  void Reset() override { _entries.clear(); }
  void Dump() const override;

  // The rating of one value against one record, as the evaluation record explains it.
  static double Rate(const VyrIQelCriterion& criterion, const VyrQelCriterionRecord& record,
                     const VyrIQelConnectivity* connectivity, double value);

private:
  struct Entry
  {
    VyrIQelCriterion* Criterion = nullptr;
    bool Active = true;
    std::vector<VyrQelCriterionRecord> Records;
  };

  Entry* Find(const VyrIQelCriterion* criterion);
  const Entry* Find(const VyrIQelCriterion* criterion) const;

  VyrUnicodeString _name;
  std::vector<Entry> _entries;
};
