// vyrqel check: the grids vyrqel writes are read back as they were written, anything else or
// anything garbled is refused with one line (also damaged copies, in time), and the checks report
// their findings through the exit status and the cell arrays of the output.
#include "HostParse.h"
#include "HostRequest.h"
#include "VyrHostCheck.h"
#include "VyrHostOutput.h"
#include "VyrHostVtuReader.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrVolumeMeshCheck.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
// A manager whose one part is an n x m sheet of unit quadrangles, warped, with a row of triangles on
// top, so that the grid holds two cell types.
struct Sheet
{
  // The default sheet has 5 x 5 nodes, 12 quadrangles and 4 triangles, so its connectivity holds
  // 12 * 4 + 4 * 3 = 60 entries.
  explicit Sheet(int n = 4, int m = 3)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("sheet", "2D", nullptr, part);
    VyrIQelMesh* mesh = manager->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(part, domain);
    std::vector<VyrQelNode*> nodes;
    // One row of nodes more than the quadrangles need: rows 0 to m carry the quadrangles, and row
    // m + 1 gives the triangles their top corners.
    for (int j = 0; j <= m + 1; ++j)
      for (int i = 0; i <= n; ++i)
      {
        const double xyz[3] = {1.0 * i, 1.0 * j, 0.25 * i * j};
        VyrQelNode* node = nullptr;
        mesh->CreateNode(part, xyz, node);
        nodes.push_back(node);
      }
    // Nodes are stored row by row, n + 1 to a row, so for n = 4 the node at (1, 2) has index 2 * 5
    // + 1 = 11. The node loop must keep i as its inner index for this to hold.
    auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i < n; ++i)
      {
        VyrQelElement* element = nullptr;
        if (j < m)
        {
          VyrQelNode* corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
          mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, corners,
                              element);
        }
        else
        {
          // Each triangle stands on the top edge of a quadrangle and takes its third corner above
          // the right end. The top of the sheet is thus a row of teeth, and the node at (0, m + 1)
          // belongs to no element.
          VyrQelNode* corners[3] = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
          mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("TR3"), 3, corners,
                              element);
        }
      }
    domain->Release();
  }
  ~Sheet()
  {
    // The sheet owns one reference to the part and one to the manager and gives both back here,
    // the part first. Copying is deleted because a copy would release the same two pointers again.
    part->Release();
    manager->Release();
  }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  std::string Grid() const
  {
    std::ostringstream out;
    std::string message;
    // A failed write marks the running test as failed but does not stop it; the caller still gets
    // whatever text was written.
    EXPECT_EQ(VyrHostWriteVtu(part, out, message), S_OK) << message;
    return out.str();
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
};

// A manager whose one part holds a cell of each solid kind, conforming where they meet: a unit cube,
// a wedge on its face x = 1, a pyramid on its top and a tetrahedron on the pyramid's side y = 0.
struct Solids
{
  Solids()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("solids", "3D", nullptr, part);
    VyrIQelMesh* mesh = manager->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(part, domain);
    std::vector<VyrQelNode*> nodes;
    // Nodes 0 to 7 are the cube, 8 and 9 the far edge of the wedge at x = 2, 10 the apex of the
    // pyramid and 11 that of the tetrahedron. The corner lists below refer to these positions, so
    // new nodes belong at the end.
    for (const auto& xyz : std::vector<std::array<double, 3>>{
             {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
             {2, 0.5, 0}, {2, 0.5, 1}, {0.5, 0.5, 1.6}, {0.5, -0.6, 1.3}})
    {
      VyrQelNode* node = nullptr;
      mesh->CreateNode(part, xyz.data(), node);
      nodes.push_back(node);
    }
    // Corners in the model's order: the first face turned towards the rest of the cell.
    const std::vector<std::pair<const char*, std::vector<int>>> cells = {
        {"HE8", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"WE6", {1, 8, 2, 5, 9, 6}},
        {"PY5", {4, 5, 6, 7, 10}},
        {"TE4", {4, 5, 10, 11}}};
    for (const auto& [name, corners] : cells)
    {
      std::vector<VyrQelNode*> of;
      for (const int i : corners)
        of.push_back(nodes[static_cast<std::size_t>(i)]);
      VyrQelElement* element = nullptr;
      mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(name), static_cast<int>(of.size()),
                          of.data(), element);
    }
    domain->Release();
  }
  ~Solids()
  {
    part->Release();
    manager->Release();
  }
  Solids(const Solids&) = delete;
  Solids& operator=(const Solids&) = delete;

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
};

// The grid read into a new manager: the result and the message.
std::pair<HRESULT, std::string> Read(const std::string& text, VyrIQelMeshPart** kept = nullptr,
                                     VyrIQelMeshManager** keptManager = nullptr)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  std::string message;
  const HRESULT hr = VyrHostParseVtu(text, manager, "read", part, message);
  // The part and the manager are handed over only if both pointers are given, and the caller then
  // releases them, part first. With one pointer alone both objects are released here and the
  // caller's pointer is left as it was.
  if (kept && keptManager)
  {
    *kept = part;
    *keptManager = manager;
    return {hr, message};
  }
  if (part)
    part->Release();
  manager->Release();
  return {hr, message};
}

// Only the first occurrence is replaced, so a pattern found in several arrays changes the first of
// them. A pattern that is missing fails the test and returns the text unchanged;
// std::string::replace would throw on npos.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A file in a folder of the test's own.
struct Folder
{
  Folder()
  {
    // mkdtemp writes the name it chose over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/vyrqel-check-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder()
  {
    for (const std::string& file : files)
      std::remove(file.c_str());
    // rmdir removes an empty folder only, so each file made in it must have been listed through
    // Write or File. A listed file that was never made, or is listed twice, does no harm, as the
    // result of std::remove is ignored.
    rmdir(path.c_str());
  }
  std::string Write(const std::string& name, const std::string& text)
  {
    const std::string file = path + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned. Writing the same name again replaces the earlier contents.
    std::ofstream(file) << text;
    files.push_back(file);
    return file;
  }
  std::string File(const std::string& name)
  {
    // Only the name is listed for removal; no file is created, so a test can tell from its
    // existence whether the program wrote it.
    files.push_back(path + "/" + name);
    return files.back();
  }
  std::string path;
  std::vector<std::string> files;
};

struct CheckRun
{
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the check command inside the test process, with its output and errors caught in strings.
// Any parse result other than Run is reported as a refusal with the parser's message and empty
// output, so callers need not care whether parsing or running refused the input.
CheckRun Check(std::vector<const char*> arguments)
{
  arguments.insert(arguments.begin(), "check");
  const VyrTestHost::Parsed parsed = VyrTestHost::Parse(arguments);
  CheckRun run;
  if (parsed.result != VyrHostParsed::Run)
  {
    run.code = kExitRefused;
    run.err = parsed.message;
    return run;
  }
  std::ostringstream out;
  std::ostringstream err;
  run.code = VyrHostRun(parsed.options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(HostCheck, ReadsBackTheGridsItWrites)
{
  const Sheet sheet;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMeshManager* manager = nullptr;
  const auto [hr, message] = Read(sheet.Grid(), &part, &manager);
  ASSERT_EQ(hr, S_OK) << message;
  std::vector<std::string> types;
  // Corners are compared by their coordinates in element order, not by node number, so the reader
  // may number nodes differently. Exact comparison works because the coordinates are whole numbers
  // and multiples of 0.25, which survive the way through decimal text.
  std::vector<std::vector<double>> corners;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    types.emplace_back(element->GetConnectivity()->GetName());
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      corners.emplace_back(element->GetNode(i)->GetCoordinates(), element->GetNode(i)->GetCoordinates() + 3);
  }
  std::vector<std::string> written;
  std::vector<std::vector<double>> writtenCorners;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(sheet.part))
  {
    written.emplace_back(element->GetConnectivity()->GetName());
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      writtenCorners.emplace_back(element->GetNode(i)->GetCoordinates(),
                                  element->GetNode(i)->GetCoordinates() + 3);
  }
  EXPECT_EQ(types, written);
  EXPECT_EQ(corners, writtenCorners);
  // And what it reads it writes again as it was.
  std::ostringstream again;
  std::string ignored;
  ASSERT_EQ(VyrHostWriteVtu(part, again, ignored), S_OK);
  EXPECT_EQ(again.str(), sheet.Grid());
  part->Release();
  manager->Release();
}

TEST(HostCheck, RefusesWhatItDoesNotWriteWithALineThatNamesIt)
{
  const Sheet sheet;
  const std::string good = sheet.Grid();
  const std::size_t offsetsAt = good.find("Name=\"offsets\"");
  // Searching backwards from the closing tag of the offsets array finds the indentation of its
  // last value. The first case below puts 999 in that value's place, far past the 60 entries of
  // the connectivity.
  const std::size_t lastOffset = good.rfind("          ", good.find("</DataArray>", offsetsAt));
  struct Case
  {
    const char* name;
    std::string text;
    // A piece of text the message must contain, so that a refusal for some other reason does not
    // pass.
    const char* named;
  };
  // Each text is the good grid with one thing wrong, except the last, which is no grid. The
  // replacements rely on the exact indentation and line ends of the writer: a change of its layout
  // makes Replaced fail instead of testing an undamaged grid.
  const Case cases[] = {
      {"offsets past the connectivity",
       good.substr(0, lastOffset) + "          999\n" + good.substr(good.find("</DataArray>", offsetsAt)),
       "past"},
      {"a node index not below NumberOfPoints", Replaced(good, "          0 1 2 3\n", "          0 1 2 99\n"),
       "point 99"},
      {"a NaN coordinate", Replaced(good, "0 0 0\n", "nan 0 0\n"), "not a finite number"},
      {"an unknown cell type",
       Replaced(good, "Name=\"types\" format=\"ascii\">\n          9\n",
                "Name=\"types\" format=\"ascii\">\n          7\n"),
       "VTK type 7"},
      {"a cut copy", good.substr(0, good.size() / 2), "cut short"},
      {"a binary array", Replaced(good, "format=\"ascii\"", "format=\"binary\""), "binary"},
      {"a number that is no number", Replaced(good, "          0 1 2 3\n", "          0 1 2 x3\n"), "x3"},
      {"no grid at all", "hello\n", "VTKFile"},
  };
  Folder folder;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const auto [hr, message] = Read(c.text);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;

    const std::string input = folder.Write("bad.vtu", c.text);
    const std::string output = folder.File("out.vtu");
    // The same text goes through the whole command, which must pass on the reader's message and
    // leave no output file behind.
    const CheckRun run = Check({input.c_str(), "-o", output.c_str()});
    EXPECT_EQ(run.code, kExitRefused);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(output));
  }
}

TEST(HostCheck, DamagedCopiesGiveAReportOrAClearErrorInTime)
{
  const Sheet sheet(6, 5);
  const std::string good = sheet.Grid();
  // The fixed seed makes a failing copy number mean the same copy again with the same standard
  // library.
  std::mt19937 random(20261231);
  const auto start = std::chrono::steady_clock::now();
  int refused = 0;
  for (int copy = 0; copy < 400; ++copy)
  {
    std::string damaged = good;
    // Even copies are cut, always by one character at least and possibly down to nothing. Odd
    // copies get three overwritten runs of 1 to 8 characters, in which digits stay digits, so that
    // many numbers remain readable but wrong, and the rest becomes printable characters.
    if (copy % 2 == 0)
      damaged.resize(std::uniform_int_distribution<std::size_t>(0, good.size() - 1)(random));
    else
      for (int run = 0; run < 3; ++run)
      {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, good.size() - 1)(random);
        const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 8)(random);
        for (std::size_t k = at; k < std::min(at + length, damaged.size()); ++k)
          damaged[k] = std::isdigit(static_cast<unsigned char>(damaged[k]))
                           ? static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random))
                           : static_cast<char>(std::uniform_int_distribution<int>(32, 126)(random));
      }
    const auto [hr, message] = Read(damaged);
    if (FAILED(hr))
    {
      ++refused;
      EXPECT_FALSE(message.empty()) << "copy " << copy;
    }
    else
      EXPECT_EQ(hr, S_OK) << "copy " << copy;
  }
  // Just 200 of the 400 copies are cut, so a count above 200 needs at least one refusal among the
  // overwritten ones as well.
  EXPECT_GT(refused, 200);
  // The limit covers all 400 copies together, 0.15 seconds each on average, and is there to catch
  // a reader that hangs or runs away on a damaged count.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60.0);
}

TEST(HostCheck, ACopyOfAMeshOnItselfDuplicatesEveryNodeAndIsCleanWhenMoved)
{
  const Sheet sheet;
  Folder folder;
  const std::string input = folder.Write("sheet.vtu", sheet.Grid());
  const std::string output = folder.File("checked.vtu");
  // Counting the nodes that elements use, not those created, leaves out the loose corner at the
  // top left: 24 of the 25 for the default sheet.
  std::set<const VyrQelNode*> used;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(sheet.part))
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      used.insert(element->GetNode(i));
  const int nodes = static_cast<int>(used.size());

  const CheckRun same = Check({input.c_str(), input.c_str(), "--nodes", "0", "-o", output.c_str()});
  EXPECT_EQ(same.code, kExitMeshFailed) << same.err;
  EXPECT_NE(same.out.find("NbDuplicateSubsetsGlobal   " + std::to_string(nodes)), std::string::npos)
      << same.out;
  std::ifstream written(output);
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_NE(text.str().find("Name=\"duplicate\""), std::string::npos);
  EXPECT_NE(text.str().find("Name=\"interference\""), std::string::npos);

  // The text after @ is the shift of the copy. The sheet's heights run from 0 to 0.25 * 4 * 4 = 4,
  // so a copy raised by 10 stays at least 6 away, well over the node tolerance of 0.5.
  const std::string moved = input + "@0,0,10";
  const CheckRun apart = Check({input.c_str(), moved.c_str(), "--nodes", "0.5", "--elements"});
  EXPECT_EQ(apart.code, kExitMeshed) << apart.out << apart.err;
  EXPECT_NE(apart.out.find("NbDuplicateSubsetsGlobal   0"), std::string::npos) << apart.out;

  // Free edges of the sheet: its outline, one loop.
  const CheckRun edges = Check({input.c_str(), "--free-edges"});
  // Free edges count as a finding, so even this sound sheet ends with the failed status. The
  // toothed top adds two edges per triangle, and the loop has 4 + 3 + 3 + 8 = 18 edges.
  EXPECT_EQ(edges.code, kExitMeshFailed);
  EXPECT_NE(edges.out.find("in 1 components"), std::string::npos) << edges.out;
}

// A solid mesh of hexahedron, wedge, pyramid and tetrahedron is read back whole, every cell positive
// and every shared face between two cells; the check finds no duplicate node or element and no free
// edge in it. A copy placed to touch it is found in contact; a copy farther than the clearance is not.
TEST(HostCheck, SolidCellsAreReadAndCopiesThatTouchAreFound)
{
  const Solids solids;
  Folder folder;
  std::ostringstream text;
  std::string message;
  ASSERT_EQ(VyrHostWriteVtu(solids.part, text, message), S_OK) << message;
  const std::string input = folder.Write("solids.vtu", text.str());
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(input, grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_TRUE(report.Valid()) << report.invertedCorners << " inverted corners";
  EXPECT_EQ(report.hexahedra + report.wedges + report.pyramids + report.tetrahedra, 4);
  // The three shared faces are the square between cube and wedge, the square between cube and
  // pyramid, and the triangle between pyramid and tetrahedron.
  EXPECT_EQ(report.innerFaces, 3);

  VyrIQelMeshPart* part = nullptr;
  VyrIQelMeshManager* manager = nullptr;
  const auto [read, why] = Read(text.str(), &part, &manager);
  ASSERT_EQ(read, S_OK) << why;
  std::multiset<std::string> kinds;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    kinds.insert(std::string(element->GetConnectivity()->GetName()));
  EXPECT_EQ(kinds, (std::multiset<std::string>{"HE8", "PY5", "TE4", "WE6"}));
  part->Release();
  manager->Release();

  const CheckRun alone = Check({input.c_str()});
  EXPECT_EQ(alone.code, kExitMeshed) << alone.out << alone.err;
  EXPECT_NE(alone.out.find("NbDuplicateSubsetsGlobal   0"), std::string::npos) << alone.out;
  EXPECT_NE(alone.out.find("0 free edges"), std::string::npos) << alone.out;

  // The copy's wedge reaches x = 0 with its edge on the cube's face there.
  const std::string touching = input + "@-2,0,0";
  const CheckRun contact = Check({input.c_str(), touching.c_str(), "--clearance", "0.1"});
  EXPECT_EQ(contact.code, kExitMeshFailed) << contact.out << contact.err;
  const auto count = [](const std::string& out, const std::string& name) {
    const std::size_t at = out.find(name);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + name.size());
  };
  // Contact may be counted under either heading, so the two are added. A heading that is absent
  // counts as -1, and the other must then reach 2 for the sum to pass.
  EXPECT_GT(count(contact.out, "clearance elements") + count(contact.out, "intersection elements"), 0)
      << contact.out;

  // Here the wedge's edge ends at x = -0.5, a gap of 0.5 to the cube against a clearance of 0.1.
  const std::string apart = input + "@-2.5,0,0";
  const CheckRun clear = Check({input.c_str(), apart.c_str(), "--clearance", "0.1"});
  EXPECT_EQ(clear.code, kExitMeshed) << clear.out << clear.err;
}

// The block grid of the corpus as `hex` meshes it (a 60 x 40 x 20 box of six blocks): every cell sound,
// the skin closed, no duplicate node or element; a copy placed against its face at x = 60 is found in
// contact, a copy a millimetre beyond it is not.
TEST(HostCheck, TheHexMeshOfTheBlockGridIsCleanAndTouchesItsCopyAtItsFace)
{
  std::string part;
  if (!VyrTestHost::FindMadePart("block-grid.step", part))
    GTEST_SKIP() << "no corpus at " << part;
  Folder folder;
  const std::string mesh = folder.File("block-grid.vtu");
  const VyrTestHost::Parsed hex =
      VyrTestHost::Parse({"hex", part.c_str(), "--size", "2.5", "-o", mesh.c_str()});
  ASSERT_EQ(hex.result, VyrHostParsed::Run) << hex.message;
  const VyrTestHost::Ran meshed = VyrTestHost::RunHost(hex.options);
  ASSERT_EQ(meshed.code, kExitMeshed) << meshed.err;
  VyrVolumeGrid grid;
  std::string message;
  ASSERT_TRUE(VyrReadVolumeGrid(mesh, grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_TRUE(report.Valid()) << report.invertedCorners << " inverted corners";
  EXPECT_EQ(report.openSkinEdges, 0);
  // The box has a surface of 2 * (60 * 40 + 60 * 20 + 40 * 20) = 8800, and its flat faces are
  // covered without loss, so the tolerance only has to absorb rounding.
  EXPECT_NEAR(report.skinArea, 8800.0, 1e-6 * 8800.0);

  const CheckRun alone = Check({mesh.c_str()});
  EXPECT_EQ(alone.code, kExitMeshed) << alone.out << alone.err;
  // Nodes and elements each report their duplicates: none in either.
  const auto times = [&alone](const std::string& line) {
    int count = 0;
    for (std::size_t at = alone.out.find(line); at != std::string::npos; at = alone.out.find(line, at + 1))
      ++count;
    return count;
  };
  EXPECT_EQ(times("NbDuplicateObjectsGlobal   0\n"), 2) << alone.out;
  EXPECT_EQ(times("NbDuplicateSubsetsGlobal   0\n"), 2) << alone.out;
  EXPECT_NE(alone.out.find("0 free edges"), std::string::npos) << alone.out;

  // Returns the number after the heading, or -1 if the heading is absent, so the comparison with 0
  // at the end also proves that the line was printed.
  const auto intersections = [](const std::string& out) {
    const std::string name = "intersection elements";
    const std::size_t at = out.find(name);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + name.size());
  };
  const std::string touching = mesh + "@60,0,0";
  // The copy shares the 153 nodes of the face where they touch: every counter line is whole.
  const CheckRun shared = Check({mesh.c_str(), touching.c_str(), "--nodes", "0"});
  EXPECT_EQ(shared.code, kExitMeshFailed) << shared.out << shared.err;
  // The face of 40 x 20 at size 2.5 has 17 x 9 = 153 nodes. Each coinciding pair is one subset but
  // two objects, hence 306. The line end in each text keeps a longer number from matching.
  for (const char* line : {"NbDuplicateObjectsGlobal   306\n", "NbDuplicateObjectsInShow   306\n",
                           "NbDuplicateSubsetsGlobal   153\n", "NbDuplicateSubsetsInShow   153\n"})
    EXPECT_NE(shared.out.find(line), std::string::npos) << line << shared.out.substr(0, 400);

  const CheckRun contact = Check({mesh.c_str(), touching.c_str(), "--clearance", "0.1"});
  EXPECT_EQ(contact.code, kExitMeshFailed) << contact.out << contact.err;
  EXPECT_GT(intersections(contact.out), 0) << contact.out;
  // One zone, over the cells on either side of the face at x = 60 and no farther.
  const std::size_t zone = contact.out.find("zone 1  [");
  ASSERT_NE(zone, std::string::npos) << contact.out;
  EXPECT_EQ(contact.out.find("zone 2"), std::string::npos) << contact.out;
  char* end = nullptr;
  // The searched text is 9 characters long, so reading starts right after the bracket. The first
  // strtod leaves end on the separator, and end + 1 steps over it to the upper bound.
  const double low = std::strtod(contact.out.c_str() + zone + 9, &end);
  const double high = std::strtod(end + 1, nullptr);
  // Cells are 2.5 long, so the last layer before the face begins at 60 - 2.5 = 57.5 and the copy's
  // first layer ends at 62.5.
  EXPECT_NEAR(low, 57.5, 1e-9) << contact.out;
  EXPECT_GT(high, 60.0) << contact.out;
  EXPECT_LT(high, 62.5 + 1e-9) << contact.out;

  const std::string apart = mesh + "@61,0,0";
  const CheckRun clear = Check({mesh.c_str(), apart.c_str(), "--clearance", "0.1"});
  EXPECT_EQ(clear.code, kExitMeshed) << clear.out << clear.err;
  EXPECT_EQ(intersections(clear.out), 0) << clear.out;
}

TEST(HostCheck, RefusesAMalformedPlacement)
{
  // Too few numbers, a word for a number, too many numbers and none at all. The test writes no
  // such files, so the message must speak of the placement and not of a file that cannot be
  // opened.
  for (const char* input : {"a.vtu@1,2", "a.vtu@1,2,x", "a.vtu@1,2,3,4", "a.vtu@"})
  {
    SCOPED_TRACE(input);
    const CheckRun run = Check({input});
    EXPECT_EQ(run.code, kExitRefused);
    EXPECT_NE(run.err.find("placement"), std::string::npos) << run.err;
  }
}
}  // namespace
