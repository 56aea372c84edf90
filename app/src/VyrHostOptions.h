// The command line of vyrqel:
//
//   vyrqel surface PART.step --size S [--shape quad-dominant|quad|tria] [--mesher rules|quad] [--order 1|2]
//                  [--bars all|free|inner|constrained|unconstrained] [--set NAME=VALUE]... -o OUT.vtu
//   vyrqel beam    PART.step --size S [--order 1|2] [--set NAME=VALUE]... -o OUT.vtu
//   vyrqel sweep   PART.step --size S [--layers N] [--source F[,F...]] [--target F]
//                  [--shape hex-dominant|hex] [--skin] [--set NAME=VALUE]... -o OUT.vtu
//   vyrqel hex     PART.step --size S [--shape hex-dominant|hex] [--order 1|2] [--skin]
//                  [--set NAME=VALUE]... -o OUT.vtu
//   vyrqel inflate SHELL.step --size S --thickness T [--offset R] [--order 1|2] [--layers N]
//                  [--shape quad-dominant|quad|tria] [--skin] [--set NAME=VALUE]... -o OUT.vtu
//   vyrqel layers  SHELL.step --size S --thickness T [--offset R] [--layers N | --ply T[:FACES]...]
//                  [--ratio L] [--order 1|2] [--skin] [--set NAME=VALUE]... -o OUT.vtu
//   vyrqel check   MESH.vtu[@dx,dy,dz]... [--nodes TOL] [--elements] [--free-edges]
//                  [--clearance D] [--thickness T] [--clean] [--size S] [-o OUT.vtu]
//   vyrqel check-geometry PART.step [--non-manifold] [--angle DEG] [--inclusions RATIO]
//
// --mesher picks the surface mesher feature: the surface rules mesher (the default), or the
// quadrangle surface mesher, which adds its own rules for the features it finds (fillets, beads,
// flanges) and meshes them in structured layers.
//
// --bars and --skin coat the finished mesh: bars along its edges of that kind, or skins on the free
// faces of its solid, written in the same grid as a second part.
//
// Parsing checks the form of each argument only (a size that is a positive number, a known shape,
// an order of 1 or 2, a positive layer count, a positive thickness, face numbers from 1, settings of the form
// NAME=VALUE); what the values mean is checked against the part and the rules when the run starts.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

enum class VyrHostCommand
{
  Surface,
  Beam,
  Sweep,
  Hex,
  Inflate,  // a surface mesh of the faces, then the solid of its thickness
  Check,    // checks of finished meshes
  CheckGeometry,  // the CAD checks before meshing
  Layers,   // a surface mesh of the faces, then a solid of layers or plies through its thickness
};

// One ply of a laminate: its thickness and the STEP faces (from 1) it covers, all when empty.
struct VyrHostPly
{
  double Thickness = 0.0;
  std::vector<int> Faces;
};

enum class VyrHostShape
{
  Triangles = 1,
  QuadDominant = 2,
  Quadrangles = 3,
  HexDominant = 4,  // hexahedra, and wedges where the source mesh has triangles
  Hexahedra = 5,
};

// The host's surface mesher features.
enum class VyrHostMesher
{
  Rules,  // the surface rules mesher
  Quad,   // the quadrangle surface mesher, with its default feature rules
};

// The edges of a shell mesh that the bar coating covers, by the coating's own kinds.
enum class VyrHostBars
{
  None = 0,
  All = 1,
  Free = 2,           // the edges of one element only
  Inner = 3,          // the edges shared by two or more
  Constrained = 4,    // the edges on the part's curves
  Unconstrained = 5,  // the others
};

struct VyrHostOptions
{
  VyrHostCommand Command = VyrHostCommand::Surface;
  std::string Input;
  double Size = 0.0;
  VyrHostShape Shape = VyrHostShape::QuadDominant;
  VyrHostMesher Mesher = VyrHostMesher::Rules;  // surface: the mesher feature
  int Order = 1;
  int Layers = 0;                 // sweep: the number of layers, 0 when not given (layers of height S);
                                  // inflate: the number of layers through the thickness, 1 when not given;
                                  // layers: the number of equal layers, 0 when not given
  double Thickness = 0.0;         // inflate, layers: the solid's thickness in mm
  double Offset = 0.0;            // inflate, layers: the shell's place in it, a fraction of the thickness
  std::vector<VyrHostPly> Plies;  // layers: the plies from the shell outward, in the order given
  double Ratio = 10.0;            // layers: the length of a ply's drop-off over its height
  std::vector<int> SourceFaces;   // sweep: STEP face numbers from 1; both empty lets the library choose
  std::vector<int> TargetFaces;
  std::vector<std::pair<std::string, std::string>> Settings;  // in the order given
  VyrHostBars Bars = VyrHostBars::None;  // surface: the edges that get bars
  bool Skin = false;                     // sweep, hex, inflate, layers: skins on the solid's free faces
  std::string Output;
  bool Verbose = false;
  // check: the meshes (a VTU file or a STEP part meshed at --size first, each optionally followed
  // by @dx,dy,dz, its placement) and the checks asked; with none asked, the duplicate node, duplicate
  // element and free edge checks. Thickness above is the shells' thickness of the thickness check.
  std::vector<std::string> CheckInputs;
  double NodeTolerance = -1.0;  // --nodes: coincidence distance in mm; negative when not asked
  bool CheckElements = false;
  bool CheckFreeEdges = false;
  double Clearance = -1.0;  // --clearance: negative when not asked
  bool Clean = false;
  // check-geometry: the checks asked; with none asked, all three at 10 degrees and a ratio of 0.01.
  bool CheckNonManifold = false;
  double LimitAngle = -1.0;      // --angle: in degrees; negative when not asked
  double InclusionRatio = -1.0;  // --inclusions: of the boxes' volumes; negative when not asked
};

// What parsing decided.
enum class VyrHostParsed
{
  Run,      // the options are complete: mesh
  Done,     // help or version was printed: exit 0
  Refused,  // bad arguments: exit 2 with the message
};

// Parses the arguments (argv[0] is the program). Help and version go to `out`; a refusal leaves one
// line that names the argument in `message`.
VyrHostParsed VyrHostParseOptions(int argc, const char* const* argv, VyrHostOptions& options, std::ostream& out,
                                  std::string& message);

// The version of the program and of the library it drives.
const char* VyrHostVersion();
