// The phase of a rule run, handed by the rule set to every rule's `Execute`.
#pragma once

enum VyrQelRuleProcessPhase : int
{
  VyrQelRulePhaseBeforeMesh = 1,       // before the mesh is computed (topology: right after loading)
  VyrQelRulePhaseAfterMeshUpdate = 2,  // after the mesh update (topology: after building and simplifying)
  VyrQelRulePhaseOnRequest = 3,        // issued only by callers outside the build pipeline
};
