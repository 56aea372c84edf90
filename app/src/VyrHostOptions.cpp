/*
 * Reads the command line of vyrqel into VyrHostOptions and builds the help text of its
 * subcommands. VyrHostParseOptions declares the subcommands with CLI11, lets it parse, and then
 * applies the checks that CLI11 does not make: finite and positive numbers, face lists, plies and
 * NAME=VALUE settings. CLI11 writes straight into the options or into local variables, and the
 * locals are copied over once the command is known. The checks stop at the first error with one
 * message. ParameterTable supplies the help footers of the meshing commands and asks VyrHostRules
 * for the parameters it lists.
 */
#include "VyrHostOptions.h"

#include "VyrHostRules.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

namespace
{
// One text serves both --version and VyrHostVersion, so the two cannot disagree.
constexpr const char* kVersion = "vyrqel 0.1.0 (VyrQel meshing library 0.1.0)";

// What the sweep does and does not do, for its --help.
const char* SweepText()
{
  return "\nThe part must be one solid swept from its source faces to one target face: an extrusion, a\n"
         "revolution, a plate through its thickness, a tube. The source faces are meshed in quadrangles\n"
         "and triangles, and the mesh is carried layer by layer to the target: every quadrangle and layer\n"
         "gives a hexahedron, every triangle and layer a wedge. With --shape hex the source faces are\n"
         "meshed in quadrangles only, but a quadrangle too warped to keep is still cut into two triangles,\n"
         "which give wedges. Faces are numbered from 1 in the order of the STEP file, as a failed run\n"
         "names them. Without --source and --target the library looks for the source and target itself.\n"
         "\nIt does not mesh a solid that is several sweeps, nor a shell or a wire body (refused, exit 2);\n"
         "such a solid ends with exit 1 and a message that names the reason. Elements are linear only\n"
         "(8-node hexahedra, 6-node wedges): --set ElementOrder=Parabolic is refused (exit 2). With the\n"
         "environment variable VyrQelSkip3DMesh set, only the source faces' 2D mesh is made and written.\n";
}

// What the partition hex mesher does and does not do, for its --help.
const char* HexText()
{
  return "\nThe part is a solid, or touching solids in one STEP file, glued where they touch into one body\n"
         "whose volumes share their common faces. Each volume is meshed by the technique that fits it: a\n"
         "sweep from its source faces to its target, a mapped block, or, where no hexahedral technique\n"
         "fits, tetrahedra (pyramids on the quadrangles they meet). The element counts of the edges that\n"
         "volumes share are balanced so that neighbours meet node to node. A volume whose hexahedral\n"
         "meshing fails is filled with tetrahedra in the same run, which then ends with exit 1.\n"
         "\nNothing partitions a solid: a single solid that is not one sweep or one block is meshed in\n"
         "tetrahedra. Cut it into such volumes in the CAD system and give the touching solids instead.\n"
         "--shape hex asks for hexahedra only (no wedges); --order 2 gives quadratic elements.\n";
}

// What the inflation does and does not do, for its --help.
const char* InflateText()
{
  // The values 0 and 1 given here for "group" are kLayerGroup and kJunctionGroup of
  // VyrHostInflateMesher; change the text together with those constants.
  return "\nThe faces are meshed as surface meshes them, and the shell mesh becomes a solid of thickness T:\n"
         "every quadrangle gives a hexahedron, every triangle a wedge (quadratic with --order 2), and the\n"
         "solids of sheets that meet on an edge, fold or end are joined there. --offset R places the\n"
         "shell in the solid as a fraction of T along its normal (0: in the middle, 0.5: on the top\n"
         "face). --layers N divides the thickness into N layers. The cell array \"shell\" gives each\n"
         "solid's shell element (-1 for the solids that fill junctions; not written with N > 1), the\n"
         "array \"group\" 0 for the layers and 1 for the junctions and corners (written with N > 1).\n"
         "\nA thickness that is not positive, or a layer count whose solids would not fit in memory, is\n"
         "refused (exit 2). A shell mixing element orders, holding solids or with neighbouring elements\n"
         "of opposite normals ends with exit 1 and the message that names it; junctions that could be\n"
         "filled only in part are listed as warnings and the run ends with exit 0.\n";
}

// What the layered solid does and does not do, for its --help.
const char* LayersText()
{
  // Some of the refusals promised here are made in VyrHostParseOptions: the thickness, the plies,
  // and --layers together with --ply. Keep this text in step with those checks.
  return "\nThe faces are meshed as surface meshes them, and the shell mesh becomes a solid of thickness T:\n"
         "every quadrangle gives a hexahedron, every triangle a wedge (quadratic with --order 2), placed\n"
         "along the shell normal by --offset R as a fraction of T (0: centred on the shell, 0.5: all on\n"
         "the side opposite the normal). --layers N cuts the solid into N equal layers. --ply T[:FACES],\n"
         "repeated, lays plies of thickness T from the shell outward along its normal, each over the\n"
         "STEP faces listed (numbers from 1, separated by commas; all faces without the list), one layer\n"
         "of solids a ply; where a ply ends inside the laminate, the plies above it drop off to the\n"
         "stack beside it over --ratio L times their height (default 10). The cell array \"ply\" gives\n"
         "each solid's ply from 0, in the order given (-1 for the drop-off solids).\n"
         "\nA thickness that is not positive, a ply without a positive thickness, --layers with --ply, or\n"
         "a layer count whose solids would not fit in memory, is refused (exit 2). A shell mixing element\n"
         "orders, holding solids, with neighbouring elements of opposite normals or with sheets that meet\n"
         "on an edge (a junction, which only inflate joins) ends with exit 1 and the message that names it.\n";
}

// Puts together a command's footer in order: its own introduction if it has one, what --size
// implies, the table of rule parameters, and the exit codes. Surface and beam have no introduction
// and start with the sizes.
std::string ParameterTable(VyrHostCommand command)
{
  std::ostringstream text;
  if (command == VyrHostCommand::Sweep)
    text << SweepText();
  if (command == VyrHostCommand::Hex)
    text << HexText();
  if (command == VyrHostCommand::Inflate || command == VyrHostCommand::Layers)
  {
    text << (command == VyrHostCommand::Inflate ? InflateText() : LayersText());
    // Both commands begin by meshing the shell as surface does, so from here on the text and the
    // parameter list are those of surface. The introduction has to be chosen before this line,
    // while the command is still known. The parameter is a copy, so the caller sees no change.
    command = VyrHostCommand::Surface;
  }
  // Inflate and layers have become surface by now, so among the commands that use this footer the
  // last branch is left to beam.
  text << "\nHow --size S sets the rest:\n"
       << (command == VyrHostCommand::Hex
               ? "  mesh size S for every volume; the studio's sizes and the seed balance follow from it.\n"
           : command == VyrHostCommand::Sweep
               ? "  mesh size S on the source face; without --layers, layers of height S along the guides,\n"
                 "  with --layers N, N layers; quality lengths from 0.2 S to 2 S; details under 0.2 S\n"
                 "  simplified.\n"
           : command == VyrHostCommand::Surface
               ? "  mesh size S, minimum 0.2 S, maximum 2 S; absolute sag on at 0.05 S, down to elements of\n"
                 "  0.2 S; topology size S, details under 0.2 S simplified; curvature angle 22.8 degrees (the\n"
                 "  arc one element spans within the sag); faces and curves meeting sharper than 10 degrees\n"
                 "  keep their edge; holes, logos and sewable holes are kept.\n"
               : "  mesh size S; absolute sag on at 0.05 S; minimum size 0.2 S; curves meeting sharper than\n"
                 "  10 degrees keep their vertex.\n");
  if (command != VyrHostCommand::Sweep && command != VyrHostCommand::Hex)
    text << "  Quality: a height under 0.02 S or a side over 3 S is bad, a height under 0.1 S or a side\n"
          "  over 2 S is poor; the other limits are those of the shipped criteria sets.\n"
       << "\nRule parameters (--set NAME=VALUE; lengths in mm, angles in degrees, switches on|off;\n"
          "values shown for S = 1, the size they follow in brackets):\n";
  // The list is made for a size of 1, so a length that follows S is shown as its factor: a value
  // of 0.2 with S in its brackets means 2 mm at --size 10.
  const std::vector<VyrHostParameter> parameters = VyrHostRules::List(command, 1.0);
  if (parameters.empty())
    text << "  (the library offers none of the rules of this command)\n";
  std::string rule;
  for (const VyrHostParameter& parameter : parameters)
  {
    // The rule's name is printed when it differs from that of the previous parameter. The grouping
    // therefore relies on the list keeping the parameters of one rule together; a rule that came
    // back later would get a second heading.
    if (parameter.Rule != rule)
      text << "  " << (rule = parameter.Rule) << ":\n";
    char line[256];
    // The widths are minimums, so a long name pushes the columns to the right instead of being
    // cut. Past 255 characters snprintf cuts the line but still ends it with a null. The
    // derivation goes to the stream separately and is not subject to that limit.
    std::snprintf(line, sizeof line, "    %-28s %-32s %s", parameter.Name.c_str(), parameter.Type.c_str(),
                  parameter.Value.c_str());
    text << line;
    if (!parameter.Derivation.empty())
      text << "  [" << parameter.Derivation << "]";
    text << "\n";
  }
  text << "\nExit: 0 all meshed, 1 meshing failed (what was meshed is written), 2 bad arguments or input,\n"
          "130 interrupted (nothing written).\n";
  return text.str();
}

// "3,7,12" into face numbers; false for anything but positive whole numbers between commas.
bool ParseFaceNumbers(const std::string& text, std::vector<int>& faces)
{
  // Emptied first, so the result does not depend on what the caller's list held. On failure it may
  // keep the numbers read before the bad item: "3,x" returns false with 3 in the list, so a caller
  // must not use it then.
  faces.clear();
  // An empty text counts as "no list given" and succeeds with no faces. Callers for which an empty
  // list is an error test for that themselves, as ParsePly does.
  if (text.empty())
    return true;
  std::size_t start = 0;
  // The comparison includes the end of the text so that a trailing comma is caught: for "3," the
  // second round starts at 2, the length of the text, finds an empty item and fails. For "3,7" the
  // second round ends with start at 4, past the length 3, and the loop stops.
  while (start <= text.size())
  {
    // Without a further comma find returns npos; the minimum turns it into the text's length, so
    // the last item ends there and comma + 1 passes the end.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    int face = 0;
    const auto [stop, error] = std::from_chars(item.data(), item.data() + item.size(), face);
    // from_chars skips no blanks and takes no plus sign, so "3, 7" and "+3" are refused. Comparing
    // stop with the end refuses "3x", the error code refuses a number too large for int, and the
    // last test refuses 0 and negative numbers. The upper bound needs the part's body and is
    // tested in ElementsOfFaces for plies.
    if (item.empty() || error != std::errc() || stop != item.data() + item.size() || face < 1)
      return false;
    faces.push_back(face);
    start = comma + 1;
  }
  return true;
}

// "T" or "T:F[,F...]" into a ply; false for a thickness that is not a positive number or a bad list.
bool ParsePly(const std::string& text, VyrHostPly& ply)
{
  const std::size_t colon = text.find(':');
  // Without a colon the position is npos, and substr then takes the whole text as the thickness.
  const std::string thickness = text.substr(0, colon);
  const auto [stop, error] = std::from_chars(thickness.data(), thickness.data() + thickness.size(), ply.Thickness);
  // The whole text before the colon must be used up, so "0.5mm" fails. from_chars also reads "inf"
  // and "nan" as numbers; isfinite is what keeps them out, since a comparison with zero would let
  // both through.
  if (thickness.empty() || error != std::errc() || stop != thickness.data() + thickness.size() ||
      !std::isfinite(ply.Thickness) || ply.Thickness <= 0.0)
    return false;
  // The face list is left untouched, which is empty for a fresh ply; VyrHostLayers takes an empty
  // list as a ply over the whole shell.
  if (colon == std::string::npos)
    return true;
  // "0.5:3,7" gives a thickness of 0.5 on faces 3 and 7. A colon with nothing after it is refused:
  // ParseFaceNumbers accepts the empty text, and the ply would otherwise silently cover every
  // face.
  return ParseFaceNumbers(text.substr(colon + 1), ply.Faces) && !ply.Faces.empty();
}

// The first line of a CLI11 message, without the trailing advice.
std::string OneLine(const std::string& text)
{
  // A text without a line break is returned whole, because substr accepts npos as its length.
  std::string line = text.substr(0, text.find('\n'));
  return line;
}
}  // namespace

const char* VyrHostVersion()
{
  return kVersion;
}

// Returns Run when the options are ready to use, Done when help or the version was written to
// `out`, and Refused with the reason in `message`. Plies and settings are appended to `options`,
// so it should be passed in fresh. A refusal can come after some fields were filled in, so the
// options mean something only with Run.
VyrHostParsed VyrHostParseOptions(int argc, const char* const* argv, VyrHostOptions& options, std::ostream& out,
                                  std::string& message)
{
  CLI::App app("vyrqel: meshes the faces, the curves, a swept solid or the volumes of a STEP part, or inflates "
               "the faces' mesh into a solid, and writes a VTK unstructured grid",
               "vyrqel");
  // Zero subcommands are allowed here so that a call without any reaches the check after parsing,
  // which names the available commands.
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", kVersion);

  // CheckedTransformer looks a word up in such a map, in any case with ignore_case, and replaces
  // it by the enumerator's value; an unknown word becomes a parse error. The option_text calls
  // replace the generated listing of the map in the help. Surface and inflate share this map.
  std::map<std::string, VyrHostShape> shapes = {{"quad-dominant", VyrHostShape::QuadDominant},
                                                {"quad", VyrHostShape::Quadrangles},
                                                {"tria", VyrHostShape::Triangles}};
  // All meshing commands collect their --set texts here. At most one subcommand is accepted, so
  // the lists cannot mix, and the split into name and value is done once at the end of the
  // function.
  std::vector<std::string> settings;
  auto addCommon = [&](CLI::App* command) {
    command->add_option("part", options.Input, "the STEP file of the part")->required();
    command->add_option("--size", options.Size, "the element size in mm; the other sizes follow from it")
        ->required();
    command->add_option("--order", options.Order, "element order: 1 linear, 2 quadratic")
        ->check(CLI::IsMember({1, 2}));
    command->add_option("--set", settings, "NAME=VALUE: a rule parameter by its own name (listed below)");
    command->add_option("-o,--output", options.Output, "the VTK XML unstructured grid to write (.vtu)")->required();
    command->add_flag("--verbose", options.Verbose, "print the library's traces");
  };
  CLI::App* surface = app.add_subcommand("surface", "a shell mesh of the faces");
  addCommon(surface);
  surface->add_option("--shape", options.Shape,
                      "quad-dominant (default), quad (quadrangles only, by the quadrangle mesher unless --mesher "
                      "rules is given) or tria")
      ->transform(CLI::CheckedTransformer(shapes, CLI::ignore_case))
      ->option_text("quad-dominant|quad|tria");
  const std::map<std::string, VyrHostMesher> meshers = {{"rules", VyrHostMesher::Rules}, {"quad", VyrHostMesher::Quad}};
  surface->add_option("--mesher", options.Mesher,
                      "rules (the surface rules mesher, the default) or quad (the quadrangle mesher, with its rules "
                      "for fillets, beads and flanges; the default with --shape quad)")
      ->transform(CLI::CheckedTransformer(meshers, CLI::ignore_case))
      ->option_text("rules|quad");
  const std::map<std::string, VyrHostBars> bars = {{"all", VyrHostBars::All},
                                                   {"free", VyrHostBars::Free},
                                                   {"inner", VyrHostBars::Inner},
                                                   {"constrained", VyrHostBars::Constrained},
                                                   {"unconstrained", VyrHostBars::Unconstrained}};
  surface->add_option("--bars", options.Bars, "bars along the mesh's edges: all, free (of one element), inner, "
                                              "constrained (on the curves) or unconstrained")
      ->transform(CLI::CheckedTransformer(bars, CLI::ignore_case))
      ->option_text("all|free|inner|constrained|unconstrained");
  // The footer is a function, so the table, with its request to VyrHostRules, is built when help
  // is printed and not on an ordinary run. The other meshing commands do the same.
  surface->footer([] { return ParameterTable(VyrHostCommand::Surface); });
  CLI::App* beam = app.add_subcommand("beam", "a beam mesh of the curves of a wire body");
  addCommon(beam);
  beam->footer([] { return ParameterTable(VyrHostCommand::Beam); });

  CLI::App* sweep = app.add_subcommand("sweep", "a hexahedral and wedge mesh of a swept solid");
  std::map<std::string, VyrHostShape> solidShapes = {{"hex-dominant", VyrHostShape::HexDominant},
                                                     {"hex", VyrHostShape::Hexahedra}};
  // Sweep keeps its shape in a local with its own default. Writing hex-dominant into options.Shape
  // here would change the default of surface, which binds that field directly. Hex and inflate
  // have locals for the same reason.
  VyrHostShape solidShape = VyrHostShape::HexDominant;
  std::string sources;
  std::string targets;
  // The options are spelled out instead of using addCommon, because sweep has no --order: its
  // elements are linear, and CLI11 refuses the unknown option.
  sweep->add_option("part", options.Input, "the STEP file of the solid")->required();
  sweep->add_option("--size", options.Size, "the element size in mm on the source face; the layers follow it")
      ->required();
  sweep->add_option("--layers", options.Layers, "the number of layers from source to target (default: of height S)");
  sweep->add_option("--source", sources, "F[,F...]: the source faces by their STEP face numbers, from 1");
  sweep->add_option("--target", targets, "F: the target face by its STEP face number, from 1");
  sweep->add_option("--shape", solidShape, "hex-dominant (default) or hex")
      ->transform(CLI::CheckedTransformer(solidShapes, CLI::ignore_case))
      ->option_text("hex-dominant|hex");
  sweep->add_flag("--skin", options.Skin, "skin elements on the free faces of the solid, written with it");
  sweep->add_option("--set", settings, "NAME=VALUE: a rule parameter by its own name (listed below)");
  sweep->add_option("-o,--output", options.Output, "the VTK XML unstructured grid to write (.vtu)")->required();
  sweep->add_flag("--verbose", options.Verbose, "print the library's traces");
  sweep->footer([] { return ParameterTable(VyrHostCommand::Sweep); });

  CLI::App* hex = app.add_subcommand("hex", "a hexahedral mesh of a partitioned solid, volume by volume");
  VyrHostShape hexShape = VyrHostShape::HexDominant;
  hex->add_option("part", options.Input, "the STEP file of the solid or of its touching volumes")->required();
  hex->add_option("--size", options.Size, "the element size in mm")->required();
  hex->add_option("--shape", hexShape, "hex-dominant (default) or hex")
      ->transform(CLI::CheckedTransformer(solidShapes, CLI::ignore_case))
      ->option_text("hex-dominant|hex");
  hex->add_option("--order", options.Order, "element order: 1 linear, 2 quadratic")->check(CLI::IsMember({1, 2}));
  hex->add_flag("--skin", options.Skin, "skin elements on the free faces of the solid, written with it");
  hex->add_option("--set", settings, "NAME=VALUE: a rule parameter by its own name (listed below)");
  hex->add_option("-o,--output", options.Output, "the VTK XML unstructured grid to write (.vtu)")->required();
  hex->add_flag("--verbose", options.Verbose, "print the library's traces");
  hex->footer([] { return ParameterTable(VyrHostCommand::Hex); });

  CLI::App* inflate = app.add_subcommand("inflate", "a solid of hexahedra and wedges at a shell's thickness");
  VyrHostShape inflateShape = VyrHostShape::QuadDominant;
  // The count starts at 1 and is copied to options.Layers only for inflate. Setting that field
  // here would look like a given --layers to VyrHostLayerMode, which reads any count above 0 as
  // equal layers.
  int inflateLayers = 1;
  // The solids made from a shell's mesh: their options are spelled alike.
  auto addShellHead = [&](CLI::App* command) {
    command->add_option("part", options.Input, "the STEP file of the shell")->required();
    command->add_option("--size", options.Size, "the element size in mm of the shell mesh")->required();
    command->add_option("--thickness", options.Thickness, "the thickness T of the solid in mm")->required();
    command->add_option("--offset", options.Offset, "the shell's place in the solid along its normal, a fraction of T");
    command->add_option("--order", options.Order, "element order: 1 linear, 2 quadratic")->check(CLI::IsMember({1, 2}));
  };
  auto addShellTail = [&](CLI::App* command) {
    command->add_flag("--skin", options.Skin, "skin elements on the free faces of the solid, written with it");
    command->add_option("--set", settings, "NAME=VALUE: a rule parameter of the shell mesh (listed below)");
    command->add_option("-o,--output", options.Output, "the VTK XML unstructured grid to write (.vtu)")->required();
    command->add_flag("--verbose", options.Verbose, "print the library's traces");
  };
  addShellHead(inflate);
  inflate->add_option("--layers", inflateLayers, "the number of layers through the thickness (default 1)");
  inflate->add_option("--shape", inflateShape, "the shell mesh: quad-dominant (default), quad or tria")
      ->transform(CLI::CheckedTransformer(shapes, CLI::ignore_case))
      ->option_text("quad-dominant|quad|tria");
  addShellTail(inflate);
  inflate->footer([] { return ParameterTable(VyrHostCommand::Inflate); });

  CLI::App* check = app.add_subcommand("check", "checks finished meshes: duplicate nodes and elements, free edges, "
                                                "clearance and penetration at the shells' thickness");
  check->add_option("meshes", options.CheckInputs,
                    "MESH.vtu[@dx,dy,dz]: a grid that vyrqel wrote, or a STEP part meshed at --size, placed by "
                    "the offset")
      ->required();
  check->add_option("--nodes", options.NodeTolerance, "TOL: nodes closer than TOL mm are duplicates (0: coincident)");
  check->add_flag("--elements", options.CheckElements, "elements on the same nodes");
  check->add_flag("--free-edges", options.CheckFreeEdges, "the free edges of the shells and their loops");
  check->add_option("--clearance", options.Clearance,
                    "D: elements closer than D mm to another element, and intersections");
  check->add_option("--thickness", options.Thickness, "T: shells at thickness T mm; their volumes must not meet");
  check->add_flag("--clean", options.Clean, "moves nodes until no penetration is left (with --thickness)");
  check->add_option("--size", options.Size, "the element size in mm of the STEP parts given");
  check->add_option("-o,--output", options.Output, "the meshes with the cell arrays of the findings (.vtu)");
  check->add_flag("--verbose", options.Verbose, "print the library's traces");
  check->footer([] {
    return std::string("\nWith no check named, --nodes 0, --elements and --free-edges run. Each mesh is a mesh part\n"
                       "of its own, placed by its offset, so a file can be checked against a moved copy of itself.\n"
                       "-o writes every mesh at its placement with the cell arrays \"interference\" (0 none,\n"
                       "1 clearance, 2 penetration, 3 intersection) and \"duplicate\" (1 on a duplicate element or\n"
                       "an element on a duplicate node).\n"
                       "\nExit: 0 nothing found, 1 findings listed, 2 bad arguments or input.\n");
  });

  CLI::App* layers = app.add_subcommand("layers", "a solid of layers or plies through a shell's thickness");
  std::vector<std::string> plies;
  addShellHead(layers);
  // The option is kept so that --ply can name it as excluded. CLI11 then refuses a command line
  // with both, and a run never has to choose between equal layers and plies.
  CLI::Option* layerCount =
      layers->add_option("--layers", options.Layers, "the number of equal layers through the thickness");
  // The plies are collected as plain text and read by ParsePly after parsing, so that a bad one
  // gets a message that quotes it and explains the expected form.
  layers->add_option("--ply", plies, "T[:F[,F...]]: a ply of thickness T in mm over those STEP faces (default all)")
      ->excludes(layerCount);
  layers->add_option("--ratio", options.Ratio, "a drop-off's length over its height (default 10)");
  addShellTail(layers);
  layers->footer([] { return ParameterTable(VyrHostCommand::Layers); });

  CLI::App* checkGeometry =
      app.add_subcommand("check-geometry", "checks the CAD of a part before meshing: non-manifold edges, faces "
                                           "folded onto each other, small pieces apart from the main body");
  checkGeometry->add_option("part", options.Input, "the STEP file of the part")->required();
  checkGeometry->add_flag("--non-manifold", options.CheckNonManifold, "edges shared by three faces or more");
  checkGeometry->add_option("--angle", options.LimitAngle,
                            "DEG: pairs of faces meeting along an edge at less than DEG degrees (0 < DEG < 180)");
  checkGeometry->add_option("--inclusions", options.InclusionRatio,
                            "RATIO: pieces whose box is below RATIO times the largest piece's box (by volume)");
  checkGeometry->add_flag("--verbose", options.Verbose, "print the library's traces");
  checkGeometry->footer([] {
    return std::string(
        "\nWith no check named, the three run, at --angle 10 and --inclusions 0.01. The angle is that between\n"
        "the faces' normals along the edge, as one crosses from one face to the other: faces that continue\n"
        "flat read 180, a knife edge its own angle, faces folded back onto each other 0. A small piece\n"
        "inside the main body's box is an inclusion, one outside a sliver. Each finding is printed as the\n"
        "library dumps it; tags are those of the part's cells.\n"
        "\nExit: 0 nothing found, 1 findings listed, 2 bad arguments or input.\n");
  });

  try
  {
    // CLI11 reports help, version and errors by exception. CallForHelp and CallForVersion derive
    // from ParseError, so their handlers must stay ahead of the general one, or it would receive
    // them.
    app.parse(argc, argv);
  }
  catch (const CLI::CallForHelp& help)
  {
    out << app.help();
    return VyrHostParsed::Done;
  }
  catch (const CLI::CallForVersion&)
  {
    out << kVersion << "\n";
    return VyrHostParsed::Done;
  }
  catch (const CLI::ParseError& error)
  {
    // An exit code of 0 marks a request that was met, not a mistake, so the text goes to `out` and
    // the result is Done.
    if (error.get_exit_code() == 0)
    {
      // Help asked of a subcommand: CLI11 names the subcommand in the exception's help.
      out << (surface->parsed() ? surface->help()
              : beam->parsed()  ? beam->help()
              : sweep->parsed() ? sweep->help()
              : hex->parsed()   ? hex->help()
              : inflate->parsed() ? inflate->help()
              : check->parsed()   ? check->help()
              : layers->parsed()  ? layers->help()
              : checkGeometry->parsed() ? checkGeometry->help()
                                  : app.help());
      return VyrHostParsed::Done;
    }
    message = OneLine(error.what());
    return VyrHostParsed::Refused;
  }

  if (!surface->parsed() && !beam->parsed() && !sweep->parsed() && !hex->parsed() && !inflate->parsed() &&
      !check->parsed() && !layers->parsed() &&
      !checkGeometry->parsed())
  {
    message = "a command is needed: surface, beam, sweep, hex, inflate, layers, check or check-geometry (vyrqel --help)";
    return VyrHostParsed::Refused;
  }
  if (check->parsed())
  {
    options.Command = VyrHostCommand::Check;
    const struct
    {
      const char* option;
      double value;
    } lengths[] = {{"--nodes", options.NodeTolerance}, {"--clearance", options.Clearance},
                   {"--thickness", options.Thickness}, {"--size", options.Size}};
    // A value is tested only if its option was given, so the defaults in VyrHostOptions need not
    // pass. Zero is accepted here: --nodes 0 asks for coincident nodes.
    for (const auto& [option, value] : lengths)
      if (check->count(option) > 0 && (!std::isfinite(value) || value < 0.0))
      {
        message = std::string(option) + " must be a number of millimetres, 0 or more";
        return VyrHostParsed::Refused;
      }
    // The loop above lets 0 through for every length, but an element size of 0 cannot mesh a STEP
    // part. The option itself stays optional, since grids that are already meshed need no size.
    if (check->count("--size") > 0 && options.Size <= 0.0)
    {
      message = "--size must be a positive number of millimetres";
      return VyrHostParsed::Refused;
    }
    if (options.Clean && check->count("--thickness") == 0 && check->count("--clearance") == 0)
    {
      message = "--clean removes penetrations: it needs --thickness or --clearance";
      return VyrHostParsed::Refused;
    }
    // A check that was not named gets -1. The loop above refuses negative input, so this value
    // cannot be mistaken for a tolerance given by the user, not even for 0.
    if (check->count("--nodes") == 0)
      options.NodeTolerance = -1.0;
    if (check->count("--clearance") == 0)
      options.Clearance = -1.0;
    // Only options that name a check are counted; --size, --clean and the output are not. "a.vtu
    // --clearance 0.5" counts 1 and runs with the node tolerance at -1, while "a.vtu" alone counts
    // 0 and gets the three defaults. This must follow the lines that set -1, which would otherwise
    // overwrite the tolerance of 0.
    if (check->count("--nodes") + check->count("--elements") + check->count("--free-edges") +
            check->count("--clearance") + check->count("--thickness") == 0)
    {
      options.NodeTolerance = 0.0;
      options.CheckElements = true;
      options.CheckFreeEdges = true;
    }
    return VyrHostParsed::Run;
  }
  if (checkGeometry->parsed())
  {
    options.Command = VyrHostCommand::CheckGeometry;
    const bool angle = checkGeometry->count("--angle") > 0;
    const bool inclusions = checkGeometry->count("--inclusions") > 0;
    // Both ends are excluded, so 0 and 180 are refused. The range is tested only for a given
    // --angle; the default set below lies inside it.
    if (angle && !(std::isfinite(options.LimitAngle) && options.LimitAngle > 0.0 && options.LimitAngle < 180.0))
    {
      message = "--angle must be a number of degrees above 0 and below 180";
      return VyrHostParsed::Refused;
    }
    if (inclusions && !(std::isfinite(options.InclusionRatio) && options.InclusionRatio > 0.0))
    {
      message = "--inclusions must be a positive ratio of volumes";
      return VyrHostParsed::Refused;
    }
    // The defaults apply only when none of the three was named. With --angle 5 alone, the other
    // two fields keep the values they came with.
    if (!options.CheckNonManifold && !angle && !inclusions)
    {
      options.CheckNonManifold = true;
      options.LimitAngle = 10.0;
      options.InclusionRatio = 0.01;
    }
    return VyrHostParsed::Run;
  }
  // The check commands have returned and a call without a command was refused, so layers is the
  // one possibility left for the last branch.
  options.Command = surface->parsed() ? VyrHostCommand::Surface
                    : beam->parsed()  ? VyrHostCommand::Beam
                    : sweep->parsed() ? VyrHostCommand::Sweep
                    : hex->parsed()   ? VyrHostCommand::Hex
                    : inflate->parsed() ? VyrHostCommand::Inflate
                                        : VyrHostCommand::Layers;
  // Quadrangles only are the quadrangle mesher's own road: its split of the faces that the front
  // cannot close in quadrangles, its mapped and free specification and a studio that keeps to
  // quadrangles through the optimiser. The surface rules mesher stays on that shape when asked for.
  if (options.Command == VyrHostCommand::Surface && options.Shape == VyrHostShape::Quadrangles &&
      surface->count("--mesher") == 0)
    options.Mesher = VyrHostMesher::Quad;
  if (options.Command == VyrHostCommand::Hex)
    options.Shape = hexShape;
  if (options.Command == VyrHostCommand::Inflate)
  {
    options.Shape = inflateShape;
    // The local is always at hand, so inflate has a count even without --layers: 1, unless the
    // user gave another.
    options.Layers = inflateLayers;
    // The shell is meshed as the surface command meshes it: quadrangles only by the quadrangle mesher.
    if (options.Shape == VyrHostShape::Quadrangles)
      options.Mesher = VyrHostMesher::Quad;
  }
  if (options.Command == VyrHostCommand::Inflate || options.Command == VyrHostCommand::Layers)
  {
    if (!std::isfinite(options.Thickness) || options.Thickness <= 0.0)
    {
      message = "--thickness must be a positive number of millimetres";
      return VyrHostParsed::Refused;
    }
    if (!std::isfinite(options.Offset))
    {
      message = "--offset must be a number, a fraction of the thickness";
      return VyrHostParsed::Refused;
    }
    // Inflate is always tested, because its count was copied from the local just above. Layers is
    // tested only when --layers was given: without it the count keeps its initial value, and the
    // solid is made of plies or of a single layer.
    const bool layerCountGiven = options.Command == VyrHostCommand::Inflate || layers->count("--layers") > 0;
    if (layerCountGiven && options.Layers < 1)
    {
      message = "--layers must be a whole number of at least 1";
      return VyrHostParsed::Refused;
    }
  }
  if (options.Command == VyrHostCommand::Layers)
  {
    for (const std::string& text : plies)
    {
      VyrHostPly ply;
      if (!ParsePly(text, ply))
      {
        message = "--ply " + text + ": a positive thickness in mm, then optionally : and face numbers from 1 "
                  "separated by commas, is expected";
        return VyrHostParsed::Refused;
      }
      // The order of the command line is kept. It is the order in which the plies are stacked and
      // the numbering of the "ply" array: with --ply 1 --ply 0.5:3 the first ply is 0 and covers
      // the shell, and the second is 1, on face 3.
      options.Plies.push_back(std::move(ply));
    }
    if (!std::isfinite(options.Ratio) || options.Ratio <= 0.0)
    {
      message = "--ratio must be a positive number";
      return VyrHostParsed::Refused;
    }
  }
  if (options.Command == VyrHostCommand::Sweep)
  {
    options.Shape = solidShape;
    // Without --layers the count is left as it came and not tested, and the layers follow the
    // element size instead.
    if (sweep->count("--layers") > 0 && options.Layers < 1)
    {
      message = "--layers must be a whole number of at least 1";
      return VyrHostParsed::Refused;
    }
    // Without --source the text is empty, which parses to an empty list and leaves the search for
    // the faces to the library. An option given with an empty text parses the same way, so the
    // count is needed to tell the two apart and refuse the second.
    if (!ParseFaceNumbers(sources, options.SourceFaces) || (sweep->count("--source") > 0 && options.SourceFaces.empty()))
    {
      message = "--source " + sources + ": face numbers from 1, separated by commas, are expected";
      return VyrHostParsed::Refused;
    }
    if (!ParseFaceNumbers(targets, options.TargetFaces) || (sweep->count("--target") > 0 && options.TargetFaces.empty()))
    {
      message = "--target " + targets + ": a face number from 1 is expected";
      return VyrHostParsed::Refused;
    }
  }
  // Every command that gets this far requires --size; the check commands returned earlier because
  // theirs is optional or absent. isfinite is needed beside the comparison, since NaN is not below
  // or equal to 0.
  if (!std::isfinite(options.Size) || options.Size <= 0.0)
  {
    message = "--size must be a positive number of millimetres";
    return VyrHostParsed::Refused;
  }
  for (const std::string& setting : settings)
  {
    // The split is at the first equals sign, so a value may contain more of them: "A=B=C" gives
    // the name A and the value "B=C". "A=" passes with an empty value, while "=3" is refused for
    // want of a name. Whether a rule has that name is not tested at this point.
    const std::size_t equal = setting.find('=');
    if (equal == std::string::npos || equal == 0)
    {
      message = "--set " + setting + ": NAME=VALUE is expected";
      return VyrHostParsed::Refused;
    }
    options.Settings.emplace_back(setting.substr(0, equal), setting.substr(equal + 1));
  }
  return VyrHostParsed::Run;
}
