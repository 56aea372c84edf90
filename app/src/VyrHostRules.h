// The rules that the host gives a mesh part: a rule set of the mesher's own rules with their factory
// defaults, the values that follow from the one size the user gives, the criteria sets they name,
// and then the user's settings, each reaching a rule parameter by its own name.
//
// From the size S (millimetres) the host derives, for surfaces:
//   mesh size S, minimum size 0.2 S, maximum size 2 S; absolute sag on at 0.05 S, down to elements
//   of 0.2 S; topology size S, simplification of details under 0.2 S; curvature angle 22.8 degrees
//   (the arc one element of size S spans within the sag), angles between faces and curves 10
//   degrees; holes, logos and sewn holes kept;
// for the quadrangle surface mesher: mesh size S, quality lengths from 0.2 S to 2 S, simplification
//   of details under 0.2 S, the same three angles (it has no sag);
// for beams: mesh size S, absolute sag on at 0.05 S, minimum size 0.2 S;
// for sweeps (the rules of the sweep template): mesh size S, layers of height S, or, with
// --layers N, N layers; quality lengths from 0.2 S to 2 S, simplification of details under 0.2 S;
// and for partitioned solids (the rules of the partition hex template): mesh size S, the shape and
// order of the options, quality lengths from 0.2 S to 2 S, simplification of details under 0.2 S.
// The criteria sets rate elements against the size: a height under 0.02 S is bad and under 0.1 S
// poor, a side over 3 S is bad and over 2 S poor; angles, warp and aspect keep the limits of the
// shipped criteria sets.
#pragma once

#include "VyrHostOptions.h"
#include "VyrQelRulesSet.h"

#include <string>
#include <vector>

// One parameter of the rules, as `--help` lists it.
struct VyrHostParameter
{
  std::string Rule;        // the rule's late type
  std::string Name;        // the parameter's own name, as --set takes it
  std::string Type;        // "length (mm)", "angle (degrees)", "on/off", "Trias|QuadsDominant|QuadsOnly" ...
  std::string Value;       // its value for the size asked (or the factory default when none is)
  std::string Derivation;  // how the host derives it from the size, or empty
};

class VyrHostRules
{
public:
  // What the host asks of the library for a command.
  // "VyrQelSurfaceRulesMesher_Memory" ..., "VyrQelSurfQuadMesher_Memory" for the quadrangle mesher.
  static const char* MesherLateType(VyrHostCommand command, VyrHostMesher mesher = VyrHostMesher::Rules);
  static const char* PartKind(VyrHostCommand command);  // "2D", "1D", "3D"
  // Where the part keeps the rules text.
  static const char* RulesParameter(VyrHostCommand command, VyrHostMesher mesher = VyrHostMesher::Rules);
  // Declares the late type of a surface mesher feature with its parents, down to the topology mesher
  // (whose studio the library gives); call it before making a feature.
  static void DeclareSurfaceLateTypes(VyrHostMesher mesher);

  // The rule set of the options: rules, derived values, criteria sets, settings. On failure (a
  // setting of an unknown name or of a value that does not fit, a rule or criteria set that the
  // library lacks) the set is null and `message` names the problem in one line.
  static HRESULT Build(const VyrHostOptions& options, VyrQelRulesSet_var& rules, std::string& message);

  // The parameters of the command's rules with their values for `size` (factory defaults and the
  // derivations as formulas when `size` is 0).
  static std::vector<VyrHostParameter> List(VyrHostCommand command, double size);

  // The criteria set that rates the elements of the mesh ("Optimization").
  static const char* QualityCriteriaSet() { return "Optimization"; }
};
