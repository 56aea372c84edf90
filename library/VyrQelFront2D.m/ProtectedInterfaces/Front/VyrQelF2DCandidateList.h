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

  // One step of the walk of SelectBest: whether `candidate`, met after `best`, takes its place.
  static bool Replaces(const VyrQelF2DCandidate& candidate, const VyrQelF2DCandidate& best);
  // Whether the best of a walk is chosen.
  static bool IsAcceptable(const VyrQelF2DCandidate& best);
  // A rated candidate whose worst quality is 0. The rating gives 0 or at least 0.00001, ten times
  // the tolerance of the walk, so such a candidate never takes the place of one rated above 0 and
  // always gives way to it: leaving it out changes no choice, and it may be released at once.
  static bool IsWorthless(const VyrQelF2DCandidate& candidate);

  VyrQelF2DCandidate* Head = nullptr;
};
