// The candidates of one step, newest first; the list owns and destroys them.
#pragma once

class VyrQelF2DCandidate;

class VyrQelF2DCandidateList
{
public:
  VyrQelF2DCandidateList() = default;
  virtual ~VyrQelF2DCandidateList();
  VyrQelF2DCandidateList(const VyrQelF2DCandidateList&) = delete;
  VyrQelF2DCandidateList& operator=(const VyrQelF2DCandidateList&) = delete;

  void Push(VyrQelF2DCandidate* candidate);
  void Clear();
  // The best candidate, or null.
  VyrQelF2DCandidate* SelectBest() const;

  VyrQelF2DCandidate* Head = nullptr;
};
