// The criteria set of the platform: criteria in the order they were added, each with its activity
// and its limit records.
#pragma once

#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriterionRecord.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class VyrQelCriteriaSet final : public VyrIQelCriteriaSet
{
  VYR_DECLARE_CLASS(VyrQelCriteriaSet)

public:
  VyrQelCriteriaSet();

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
  void Reset() override
  {
    _entries.clear();
    Forget();
  }
  void Dump() const override;

  // The rating of one value against one record, as the evaluation record explains it.
  static double Rate(const VyrIQelCriterion& criterion, const VyrQelCriterionRecord& record,
                     const VyrIQelConnectivity* connectivity, double value);
  // The same with the criterion's sense and its ideal (the record's, else the criterion's) given.
  static double Rate(bool largerWorse, const VyrQelCriterionRecord& record, double ideal, double value);

private:
  struct Entry
  {
    VyrIQelCriterion* Criterion = nullptr;
    bool Active = true;
    std::vector<VyrQelCriterionRecord> Records;
  };

  // What rating an element of one connectivity takes: the active criteria available for it that
  // have a record for it, in the order of the entries, each with its sense and its ideal. The
  // criteria answer these from the connectivity alone, so a plan holds until the set changes.
  struct Step
  {
    const VyrIQelCriterion* Criterion = nullptr;
    const VyrQelCriterionRecord* Limits = nullptr;
    bool LargerWorse = false;
    double Ideal = 0.0;
    // One of the platform's own criteria, which rates the shared element shape, and whether it
    // compares the element with its support geometry.
    bool Own = false;
    bool NeedsGeometry = false;
  };
  struct Plan
  {
    const VyrIQelConnectivity* Connectivity = nullptr;
    std::vector<Step> Steps;
    // Whether every step measures the element's node coordinates alone, and nothing else of the
    // engine: the geometry under the element, or the host element it was loaded from.
    bool NodesAlone = true;
  };

  Entry* Find(const VyrIQelCriterion* criterion);
  const Entry* Find(const VyrIQelCriterion* criterion) const;
  const Plan& PlanFor(const VyrIQelConnectivity* connectivity) const;
  // The rating of the engine's element by the plan of its connectivity.
  HRESULT RateByPlan(VyrQelGeometricalEngine& engine, const Plan& plan, VyrQelCriteriaEvaluation& record) const;
  // Drops the plans after a change of the criteria, their activity or their records, and takes a
  // new version: the ratings kept of the set's former states are no longer found.
  void Forget();

  VyrUnicodeString _name;
  std::vector<Entry> _entries;
  mutable std::mutex _plansLock;
  mutable std::vector<std::unique_ptr<Plan>> _plans;
  // The first plans made, read without the lock: an element's plan is found here almost always
  // (a mesh has one or two connectivities), and a plan stays where it is until the set changes.
  static constexpr std::size_t kQuickPlans = 4;
  mutable std::array<std::atomic<const Plan*>, kQuickPlans> _quickPlans{};
  // Unique to this state of the set among all sets of the process.
  std::uint64_t _version;
};
