#include "game_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Model units: +x right, +y up, +z the nose (the boss's tail).
struct Vec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Normalized(Vec a) { return a * (1.0 / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z)); }

// A point of a flat outline, in the two axes its user names.
struct P2 {
    double a = 0.0;
    double b = 0.0;
};

// Corners index the shape's own vertices; a triangle leaves v[3] unused.
struct Face {
    int count = 3;
    std::array<int, 4> v{};
};

struct Shape {
    std::vector<Vec> vertices;
    std::vector<Face> faces;
};

// A closed loop of points; a ring of one point is an apex.
using Ring = std::vector<Vec>;

// Closes the ring of `count` vertices from `first`. Rings of more than four
// points get a fan about their centroid, right for every ring that is
// star-shaped about it, as all of ours are.
void Cap(Shape& shape, int first, int count) {
    if (count == 3 || count == 4) {
        shape.faces.push_back({count, {first, first + 1, first + 2, first + count - 1}});
        return;
    }
    Vec centroid;
    for (int i = 0; i < count; ++i) centroid = centroid + shape.vertices[std::size_t(first + i)];
    const int centre = int(shape.vertices.size());
    shape.vertices.push_back(centroid * (1.0 / count));
    for (int i = 0; i < count; ++i) shape.faces.push_back({3, {centre, first + i, first + (i + 1) % count, 0}});
}

// Skins consecutive rings with quads (triangles to an apex). Rings of more
// than one point all have the same count, corner i of each running to
// corner i of the next.
Shape Loft(const std::vector<Ring>& rings, bool capFirst, bool capLast) {
    Shape shape;
    std::vector<int> first;
    for (const Ring& ring : rings) {
        first.push_back(int(shape.vertices.size()));
        shape.vertices.insert(shape.vertices.end(), ring.begin(), ring.end());
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const int a = first[r];
        const int b = first[r + 1];
        const int na = int(rings[r].size());
        const int nb = int(rings[r + 1].size());
        const int n = std::max(na, nb);
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            if (na == 1) {
                shape.faces.push_back({3, {a, b + j, b + i, 0}});
            } else if (nb == 1) {
                shape.faces.push_back({3, {a + i, a + j, b, 0}});
            } else {
                shape.faces.push_back({4, {a + i, a + j, b + j, b + i}});
            }
        }
    }
    if (capFirst) Cap(shape, first.front(), int(rings.front().size()));
    if (capLast) Cap(shape, first.back(), int(rings.back().size()));
    return shape;
}

// `count` points round a circle about `axis` through `centre`, the first
// `phase` radians round from the horizontal toward up (toward +z, for the
// y axis).
Ring Circle(Vec centre, Vec axis, double radius, int count, double phase = 0.0) {
    const Vec n = Normalized(axis);
    const Vec up = std::fabs(n.y) > 0.99 ? Vec{0.0, 0.0, 1.0} : Vec{0.0, 1.0, 0.0};
    const Vec u = Normalized(Cross(up, n));
    const Vec v = Cross(n, u);
    Ring ring;
    for (int i = 0; i < count; ++i) {
        const double t = phase + 2.0 * kPi * i / count;
        ring.push_back(centre + u * (radius * std::cos(t)) + v * (radius * std::sin(t)));
    }
    return ring;
}

// An outline of (a, b) points laid out as origin + a * u + b * v.
Ring Plane(const std::vector<P2>& outline, Vec origin, Vec u, Vec v) {
    Ring ring;
    for (const P2& p : outline) ring.push_back(origin + u * p.a + v * p.b);
    return ring;
}

constexpr Vec kX{1.0, 0.0, 0.0};
constexpr Vec kY{0.0, 1.0, 0.0};
constexpr Vec kZ{0.0, 0.0, 1.0};

// An outline of (x, y) points across the z axis at `z`.
Ring Section(double z, const std::vector<P2>& outline) { return Plane(outline, kZ * z, kX, kY); }

// A flat outline given thickness along `depth`, from d0 to d1.
Shape Extrude(const std::vector<P2>& outline, Vec origin, Vec u, Vec v, Vec depth, double d0, double d1) {
    return Loft({Plane(outline, origin + depth * d0, u, v), Plane(outline, origin + depth * d1, u, v)}, true, true);
}

// An outline of (x, z) points, from y0 up to y1: wings and plates.
Shape Slab(const std::vector<P2>& outlineXZ, double y0, double y1) {
    return Extrude(outlineXZ, Vec{}, kX, kZ, kY, y0, y1);
}

Shape Box(Vec lo, Vec hi) {
    const std::vector<P2> rect = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    return Loft({Section(lo.z, rect), Section(hi.z, rect)}, true, true);
}

// A cylinder or cone frustum of `sides` faces from `from` to `to`.
Shape Tube(Vec from, Vec to, double rFrom, double rTo, int sides, bool capFrom, bool capTo) {
    const Vec axis = {to.x - from.x, to.y - from.y, to.z - from.z};
    const double phase = kPi / sides;
    return Loft({Circle(from, axis, rFrom, sides, phase), Circle(to, axis, rTo, sides, phase)}, capFrom, capTo);
}

// `stacks` bands of `sides` faces from pole to pole along y.
Shape Sphere(Vec centre, double radius, int sides, int stacks) {
    std::vector<Ring> rings = {{centre + kY * -radius}};
    for (int i = 1; i < stacks; ++i) {
        const double t = kPi * i / stacks;
        rings.push_back(Circle(centre + kY * (-radius * std::cos(t)), kY, radius * std::sin(t), sides));
    }
    rings.push_back({centre + kY * radius});
    return Loft(rings, false, false);
}

// A disc across `axis`, glowing ends of nozzles and lenses.
Shape Disc(Vec centre, Vec axis, double radius, int sides) {
    return Loft({Circle(centre, axis, radius, sides, kPi / sides), {centre}}, false, false);
}

template <typename Map>
Shape Warped(Shape shape, Map map) {
    for (Vec& v : shape.vertices) v = map(v);
    return shape;
}

// About the z axis through the origin; positive turns +x toward +y.
Shape TurnedZ(Shape shape, double degrees) {
    const double c = std::cos(Radians(degrees));
    const double s = std::sin(Radians(degrees));
    return Warped(std::move(shape), [c, s](Vec v) { return Vec{v.x * c - v.y * s, v.x * s + v.y * c, v.z}; });
}

// About the y axis through the origin; positive turns +z toward +x.
Shape TurnedY(Shape shape, double degrees) {
    const double c = std::cos(Radians(degrees));
    const double s = std::sin(Radians(degrees));
    return Warped(std::move(shape), [c, s](Vec v) { return Vec{v.x * c + v.z * s, v.y, v.z * c - v.x * s}; });
}

// The mirror image across x = 0. Quads keep their first diagonal, so both
// halves split into the same triangles and shade alike.
Shape MirroredX(Shape shape) {
    for (Vec& v : shape.vertices) v.x = -v.x;
    for (Face& f : shape.faces) {
        if (f.count == 3) {
            std::swap(f.v[1], f.v[2]);
        } else {
            std::swap(f.v[1], f.v[3]);
        }
    }
    return shape;
}

// One object and its own material, which shares its name. Edges where faces
// meet at more than `facet` degrees stay sharp; gentler ones are smoothed.
struct Object {
    std::string name;
    std::array<double, 3> colour;
    double diffuse = 0.8;
    double ambient = 0.6;
    double emission = 0.0;
    double facet = 45.0;
    Shape mesh;

    void Add(const Shape& shape) {
        const int offset = int(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), shape.vertices.begin(), shape.vertices.end());
        for (Face f : shape.faces) {
            for (int i = 0; i < f.count; ++i) f.v[std::size_t(i)] += offset;
            mesh.faces.push_back(f);
        }
    }

    // A part built on the +x side, and its mirror image: Metasequoia's
    // mirror flag is not read, so both halves are written out.
    void AddPair(const Shape& shape) {
        Add(shape);
        Add(MirroredX(shape));
    }
};

using Model = std::vector<Object>;

// Fixed decimals; never "-0.0000", so the text depends on the value only.
std::string Fixed(double value, int decimals) {
    const double unit = std::pow(10.0, decimals);
    if (std::round(value * unit) == 0.0) value = 0.0;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string Text(const Model& model) {
    std::string out =
        "Metasequoia Document\n"
        "Format Text Ver 1.0\n"
        "\n"
        "Scene {\n"
        "\tpos 0.0000 0.0000 1500.0000\n"
        "\tlookat 0.0000 0.0000 0.0000\n"
        "\thead -0.5236\n"
        "\tpich 0.5236\n"
        "\tortho 0\n"
        "\tzoom2 5.0000\n"
        "\tamb 0.250 0.250 0.250\n"
        "}\n";
    out += "Material " + std::to_string(model.size()) + " {\n";
    for (const Object& o : model) {
        out += "\t\"" + o.name + "\" col(" + Fixed(o.colour[0], 3) + " " + Fixed(o.colour[1], 3) + " " +
               Fixed(o.colour[2], 3) + " 1.000) dif(" + Fixed(o.diffuse, 3) + ") amb(" + Fixed(o.ambient, 3) +
               ") emi(" + Fixed(o.emission, 3) + ") spc(0.000) power(5.00)\n";
    }
    out += "}\n";
    for (std::size_t m = 0; m < model.size(); ++m) {
        const Object& o = model[m];
        out += "Object \"" + o.name + "\" {\n\tvisible 15\n\tlocking 0\n\tshading 1\n\tfacet " + Fixed(o.facet, 1) +
               "\n\tcolor " + Fixed(o.colour[0], 3) + " " + Fixed(o.colour[1], 3) + " " + Fixed(o.colour[2], 3) +
               "\n\tcolor_type 0\n";
        out += "\tvertex " + std::to_string(o.mesh.vertices.size()) + " {\n";
        for (const Vec& v : o.mesh.vertices) {
            out += "\t\t" + Fixed(v.x, 4) + " " + Fixed(v.y, 4) + " " + Fixed(v.z, 4) + "\n";
        }
        out += "\t}\n\tface " + std::to_string(o.mesh.faces.size()) + " {\n";
        for (const Face& f : o.mesh.faces) {
            out += "\t\t" + std::to_string(f.count) + " V(";
            for (int i = 0; i < f.count; ++i) {
                if (i > 0) out += ' ';
                out += std::to_string(f.v[std::size_t(i)]);
            }
            out += ") M(" + std::to_string(m) + ")\n";
        }
        out += "\t}\n}\n";
    }
    out += "Eof\n";
    return out;
}

// A fuselage cross-section at z: flat top and bottom, widest at a chine
// two fifths of the way up.
Ring HullSection(double z, double halfWidth, double top, double bottom) {
    const double chine = bottom + 0.4 * (top - bottom);
    return Section(z, {{-0.5 * halfWidth, top},
                       {0.5 * halfWidth, top},
                       {halfWidth, chine},
                       {0.6 * halfWidth, bottom},
                       {-0.6 * halfWidth, bottom},
                       {-halfWidth, chine}});
}

// An engine's open end: a collar from the nacelle's radius down to the rim
// at `mouth`, a lip, and a short throat whose floor glows. `out` is +1 for
// a mouth facing +z, -1 for one facing -z.
struct Nozzle {
    Shape shell;
    Shape floor;
};

Nozzle MakeNozzle(Vec mouth, double out, double radius, double length, int sides) {
    const double phase = kPi / sides;
    const Vec back = mouth + kZ * (-out * length);
    const Vec floor = mouth + kZ * (-out * 0.6 * length);
    return {Loft({Circle(back, kZ, radius, sides, phase), Circle(mouth, kZ, 0.85 * radius, sides, phase),
                  Circle(mouth, kZ, 0.62 * radius, sides, phase), Circle(floor, kZ, 0.62 * radius, sides, phase)},
                 false, false),
            Disc(floor, kZ, 0.62 * radius, sides)};
}

// ---- the player's fighter ----------------------------------------------------
// Nose +z, 160 long and 180 across. The core, the only part enemy bullets
// hit, is the glowing bubble of radius 20 at the origin that stands out of
// the hull's dip; guns fire from (+-20, 0, 100); the exhaust flames start at
// the nozzle mouths, (+-65, 0, -45).
Model Fighter() {
    Object hull{"hull", {0.76, 0.8, 1.0}, 0.8, 0.6, 0.0, 40.0, {}};
    Object wing{"wing", {0.7, 0.75, 0.98}, 0.8, 0.6, 0.0, 40.0, {}};
    Object trim{"trim", {0.22, 0.42, 0.95}, 0.8, 0.7, 0.05, 40.0, {}};
    Object engine{"engine", {0.6, 0.64, 0.82}, 0.8, 0.6, 0.0, 50.0, {}};
    Object nozzle{"nozzle", {0.28, 0.3, 0.4}, 0.8, 0.6, 0.0, 50.0, {}};
    Object exhaust{"exhaust", {0.55, 0.8, 1.0}, 0.2, 0.5, 1.0, 89.0, {}};
    Object gun{"gun", {0.34, 0.36, 0.46}, 0.8, 0.6, 0.0, 50.0, {}};
    Object core{"core", {0.25, 0.55, 1.0}, 0.3, 0.6, 1.0, 89.0, {}};

    hull.Add(Loft(
        {HullSection(-56.0, 11.0, 3.0, -6.0), HullSection(-42.0, 20.0, 6.0, -10.0),
         HullSection(-22.0, 24.0, 6.0, -12.0), HullSection(0.0, 24.0, 3.0, -13.0), HullSection(22.0, 20.0, 7.0, -12.0),
         HullSection(52.0, 14.0, 6.0, -10.0), HullSection(82.0, 7.0, 2.0, -5.0)},
        true, false));
    trim.Add(Loft({HullSection(82.0, 7.0, 2.0, -5.0), {Vec{0.0, -1.5, 106.0}}}, false, false));

    // Thinner and higher toward the tips.
    const auto wingShape = [](Vec v) {
        const double t = (v.x - 14.0) / 76.0;
        return Vec{v.x, v.y * (1.0 - 0.55 * t) + 4.0 * t, v.z};
    };
    wing.AddPair(Warped(Slab({{14.0, 30.0}, {68.0, -11.2}, {68.0, -44.6}, {14.0, -46.0}}, -3.0, 1.5), wingShape));
    trim.AddPair(Warped(Slab({{68.0, -11.2}, {90.0, -28.0}, {90.0, -44.0}, {68.0, -44.6}}, -3.0, 1.5), wingShape));

    // Twin fins on the hull's back, canted out.
    const double cant = Radians(18.0);
    trim.AddPair(Extrude({{-22.0, 0.0}, {-42.0, 22.0}, {-52.0, 22.0}, {-54.0, 0.0}}, Vec{13.0, 4.0, 0.0}, kZ,
                         Vec{std::sin(cant), std::cos(cant), 0.0}, Vec{std::cos(cant), -std::sin(cant), 0.0}, -1.2,
                         1.2));

    constexpr int kEngineSides = 10;
    const double enginePhase = kPi / kEngineSides;
    engine.AddPair(Loft({Circle({65.0, 0.0, -36.0}, kZ, 10.5, kEngineSides, enginePhase),
                         Circle({65.0, 0.0, 14.0}, kZ, 10.5, kEngineSides, enginePhase),
                         Circle({65.0, 0.0, 26.0}, kZ, 7.5, kEngineSides, enginePhase)},
                        false, true));
    const Nozzle engineMouth = MakeNozzle({65.0, 0.0, -45.0}, -1.0, 10.5, 9.0, kEngineSides);
    nozzle.AddPair(engineMouth.shell);
    exhaust.AddPair(engineMouth.floor);

    gun.AddPair(Loft({Section(8.0, {{16.0, -5.0}, {24.0, -5.0}, {24.0, 3.0}, {16.0, 3.0}}),
                      Section(56.0, {{17.0, -3.5}, {23.0, -3.5}, {23.0, 2.5}, {17.0, 2.5}})},
                     true, true));
    gun.AddPair(Tube({20.0, 0.0, 56.0}, {20.0, 0.0, 100.0}, 2.2, 2.2, 6, false, true));

    core.Add(Sphere({}, 20.0, 16, 8));

    return {hull, wing, trim, engine, nozzle, exhaust, gun, core};
}

// ---- enemy kind 0: the light interceptor -------------------------------------
// Nose +z, 200 across. The player meets it head-on, so its shape is made to
// read from the front: four red blades in an X round a dark dart of a body,
// glowing tips, and a glowing eye above the nose.
Model Enemy1() {
    Object body{"body", {0.32, 0.32, 0.36}, 0.8, 0.7, 0.0, 40.0, {}};
    Object wing{"wing", {0.88, 0.14, 0.1}, 0.8, 0.8, 0.05, 40.0, {}};
    Object tip{"tip", {1.0, 0.62, 0.2}, 0.3, 0.5, 0.9, 50.0, {}};
    Object eye{"eye", {1.0, 0.45, 0.1}, 0.3, 0.5, 1.0, 89.0, {}};
    Object engine{"engine", {1.0, 0.55, 0.15}, 0.2, 0.5, 1.0, 89.0, {}};

    const Ring tail = HullSection(-60.0, 10.0, 8.0, -8.0);
    body.Add(Loft({tail,
                   HullSection(-35.0, 16.0, 13.0, -11.0),
                   HullSection(5.0, 18.0, 14.0, -12.0),
                   HullSection(45.0, 13.0, 10.0, -9.0),
                   HullSection(75.0, 7.0, 5.0, -5.0),
                   {Vec{0.0, 0.0, 102.0}}},
                  false, false));
    engine.Add(Loft({tail, {Vec{0.0, 0.0, -52.0}}}, false, false));

    // One blade lies along +x, thinning toward its tip, which carries a
    // glowing rod; it is then turned up or down 32 degrees about the body.
    const auto taper = [](Vec v) { return Vec{v.x, v.y * (1.0 - 0.6 * (v.x - 6.0) / 106.0), v.z}; };
    const Shape blade = Warped(Slab({{6.0, 25.0}, {112.0, -38.0}, {112.0, -50.0}, {6.0, -45.0}}, -4.0, 4.0), taper);
    const Shape rod = Tube({112.0, 0.0, -18.0}, {112.0, 0.0, -56.0}, 5.0, 5.0, 6, true, true);
    for (const double angle : {32.0, -32.0}) {
        wing.AddPair(TurnedZ(blade, angle));
        tip.AddPair(TurnedZ(rod, angle));
    }

    eye.Add(Sphere({0.0, 9.0, 52.0}, 7.0, 10, 6));

    return {body, wing, tip, eye, engine};
}

// ---- enemy kind 1: the gunship -------------------------------------------------
// Nose +z, 200 across: a broad, deep body on wings bent down into legs, two
// gun pods on its back whose glowing muzzles are at (+-45, 25, 90) (shots
// leave the +x pod at (45, 25, 100)), and a glowing slit across the nose.
Model Enemy2() {
    Object hull{"hull", {0.4, 0.26, 0.56}, 0.8, 0.7, 0.0, 40.0, {}};
    Object wing{"wing", {0.34, 0.27, 0.46}, 0.8, 0.8, 0.0, 40.0, {}};
    Object armour{"armour", {0.28, 0.22, 0.38}, 0.8, 0.8, 0.0, 40.0, {}};
    Object pod{"pod", {0.66, 0.48, 0.9}, 0.8, 0.7, 0.0, 50.0, {}};
    Object muzzle{"muzzle", {1.0, 0.45, 1.0}, 0.3, 0.5, 1.0, 89.0, {}};
    Object visor{"visor", {1.0, 0.35, 0.9}, 0.3, 0.5, 0.9, 40.0, {}};
    Object nozzle{"nozzle", {0.22, 0.18, 0.3}, 0.8, 0.6, 0.0, 50.0, {}};
    Object exhaust{"exhaust", {1.0, 0.5, 0.9}, 0.2, 0.5, 1.0, 89.0, {}};

    hull.Add(Loft({HullSection(-78.0, 30.0, 12.0, -10.0), HullSection(-50.0, 46.0, 22.0, -16.0),
                   HullSection(-5.0, 52.0, 26.0, -20.0), HullSection(40.0, 44.0, 22.0, -18.0),
                   HullSection(70.0, 28.0, 14.0, -12.0), HullSection(86.0, 14.0, 6.0, -6.0)},
                  true, true));
    visor.Add(Box({-9.0, -2.5, 84.0}, {9.0, 2.5, 88.0}));
    // An armoured hump on the back between the pods.
    armour.Add(Loft({HullSection(-45.0, 12.0, 28.0, 14.0), HullSection(-10.0, 18.0, 36.0, 16.0),
                     HullSection(30.0, 14.0, 32.0, 16.0), HullSection(50.0, 6.0, 24.0, 16.0)},
                    true, true));

    // The wings bend 30 down to their tips, where fins carry on down.
    const auto bend = [](Vec v) {
        const double t = (v.x - 40.0) / 60.0;
        return Vec{v.x, v.y * (1.0 - 0.4 * t) - 30.0 * t, v.z};
    };
    wing.AddPair(Warped(Slab({{40.0, 20.0}, {100.0, -20.0}, {100.0, -55.0}, {40.0, -60.0}}, -5.0, 4.0), bend));
    wing.AddPair(Extrude({{-18.0, -30.0}, {-44.0, -62.0}, {-58.0, -62.0}, {-54.0, -30.0}}, Vec{100.0, 0.0, 0.0}, kZ, kY,
                         kX, -2.5, 2.5));

    pod.AddPair(Box({41.0, 3.0, -10.0}, {49.0, 20.0, 40.0}));
    constexpr int kPodSides = 10;
    const double podPhase = kPi / kPodSides;
    pod.AddPair(Loft({Circle({45.0, 25.0, -30.0}, kZ, 7.0, kPodSides, podPhase),
                      Circle({45.0, 25.0, -20.0}, kZ, 12.0, kPodSides, podPhase),
                      Circle({45.0, 25.0, 70.0}, kZ, 12.0, kPodSides, podPhase),
                      Circle({45.0, 25.0, 80.0}, kZ, 10.5, kPodSides, podPhase)},
                     true, true));
    muzzle.AddPair(Sphere({45.0, 25.0, 89.0}, 11.0, 12, 8));

    for (const double x : {22.0, -22.0}) {
        nozzle.Add(Tube({x, 0.0, -72.0}, {x, 0.0, -86.0}, 9.0, 8.0, 8, false, false));
        exhaust.Add(Disc({x, 0.0, -80.0}, kZ, 8.0, 8));
    }

    return {hull, wing, armour, pod, muzzle, visor, nozzle, exhaust};
}

// ---- enemy kind 2: the armoured saucer -------------------------------------------
// Nose +z, 200 across: a faceted gold disc under a glowing green dome, four
// armour blocks on its rim and twin cannons forward.
Model Enemy3() {
    Object body{"body", {0.86, 0.66, 0.2}, 0.8, 0.7, 0.0, 20.0, {}};
    Object rim{"rim", {0.3, 0.27, 0.14}, 0.8, 0.7, 0.0, 20.0, {}};
    Object armour{"armour", {0.7, 0.52, 0.14}, 0.8, 0.7, 0.0, 40.0, {}};
    Object dome{"dome", {0.3, 1.0, 0.45}, 0.4, 0.5, 0.7, 89.0, {}};
    Object light{"light", {0.4, 1.0, 0.5}, 0.2, 0.5, 1.0, 40.0, {}};
    Object cannon{"cannon", {0.3, 0.27, 0.14}, 0.8, 0.7, 0.0, 50.0, {}};

    constexpr int kSides = 12;
    // A flat face of the 12-gon looks straight ahead.
    const double phase = kPi / kSides;
    const Ring top = Circle({0.0, 4.0, 0.0}, kY, 100.0, kSides, phase);
    const Ring bottom = Circle({0.0, -4.0, 0.0}, kY, 100.0, kSides, phase);
    body.Add(Loft(
        {Circle({0.0, 20.0, 0.0}, kY, 50.0, kSides, phase), Circle({0.0, 12.0, 0.0}, kY, 80.0, kSides, phase), top},
        false, false));
    rim.Add(Loft({top, bottom, Circle({0.0, -14.0, 0.0}, kY, 76.0, kSides, phase),
                  Circle({0.0, -22.0, 0.0}, kY, 40.0, kSides, phase)},
                 false, true));
    // The dome sits in a well.
    rim.Add(Loft({Circle({0.0, 20.0, 0.0}, kY, 50.0, kSides, phase), Circle({0.0, 14.0, 0.0}, kY, 40.0, kSides, phase)},
                 false, true));
    dome.Add(Sphere({0.0, 16.0, 0.0}, 34.0, 16, 8));

    for (const double angle : {45.0, 135.0, 225.0, 315.0}) {
        armour.Add(TurnedY(Box({-22.0, -9.0, 86.0}, {22.0, 12.0, 106.0}), angle));
    }
    for (const double angle : {0.0, 90.0, 180.0, 270.0}) {
        light.Add(TurnedY(Box({-8.0, -2.0, 97.0}, {8.0, 2.0, 102.0}), angle + 22.5));
        light.Add(TurnedY(Box({-8.0, -2.0, 97.0}, {8.0, 2.0, 102.0}), angle - 22.5));
    }
    cannon.AddPair(Box({12.0, -9.0, 70.0}, {28.0, 5.0, 104.0}));
    cannon.AddPair(Tube({20.0, -2.0, 100.0}, {20.0, -2.0, 122.0}, 4.0, 4.0, 8, false, true));

    return {body, rim, armour, dome, light, cannon};
}

// ---- the boss -------------------------------------------------------------------
// Drawn at scale 2. Its nose is at -z and its tail, where the exhaust leaves
// at z = 70, at +z. The hull fills 120 x 60 x 150 about (0, 5, 0) and the
// wing pods 150 x 40 x 100 about (+-100, 0, -75), as the hit boxes do.
// Laser turrets at (+-45, 18, 15), twin cannons at (+-50, -5, 80), missile
// racks at (+-50, 5, -75).
Model Boss() {
    Object hull{"hull", {0.3, 0.3, 0.35}, 0.8, 0.9, 0.0, 35.0, {}};
    Object pod{"pod", {0.34, 0.33, 0.39}, 0.8, 0.9, 0.0, 35.0, {}};
    Object plate{"plate", {0.18, 0.18, 0.21}, 0.8, 0.9, 0.0, 40.0, {}};
    Object glow{"glow", {1.0, 0.16, 0.08}, 0.2, 0.5, 1.0, 40.0, {}};
    Object turret{"turret", {0.4, 0.38, 0.42}, 0.8, 0.7, 0.0, 50.0, {}};
    Object lens{"lens", {1.0, 0.25, 0.1}, 0.2, 0.5, 1.0, 89.0, {}};
    Object cannon{"cannon", {0.22, 0.22, 0.26}, 0.8, 0.7, 0.0, 50.0, {}};
    Object missile{"missile", {1.0, 0.55, 0.1}, 0.3, 0.5, 0.9, 50.0, {}};
    Object nozzle{"nozzle", {0.2, 0.2, 0.23}, 0.8, 0.6, 0.0, 50.0, {}};
    Object exhaust{"exhaust", {1.0, 0.5, 0.12}, 0.2, 0.5, 1.0, 89.0, {}};

    // A raised spine, shoulders at y 15..20 for the turrets, flat sides.
    const auto hullSection = [](double z, double sx, double sy) {
        std::vector<P2> outline = {{-22.0, 35.0}, {22.0, 35.0},   {36.0, 20.0},   {60.0, 15.0},  {60.0, -10.0},
                                   {42.0, -25.0}, {-42.0, -25.0}, {-60.0, -10.0}, {-60.0, 15.0}, {-36.0, 20.0}};
        for (P2& p : outline) p = {p.a * sx, 5.0 + (p.b - 5.0) * sy};
        return Section(z, outline);
    };
    hull.Add(Loft({hullSection(-95.0, 0.25, 0.35), hullSection(-70.0, 0.7, 0.8), hullSection(-40.0, 1.0, 1.0),
                   hullSection(40.0, 1.0, 1.0), hullSection(62.0, 0.8, 0.85)},
                  true, true));
    // A bridge on the spine, its window a red slit; red vents along the
    // spine and a red visor across the prow.
    hull.Add(Loft(
        {HullSection(-8.0, 12.0, 45.0, 30.0), HullSection(4.0, 17.0, 50.0, 30.0), HullSection(38.0, 20.0, 47.0, 30.0)},
        true, true));
    glow.Add(Box({-9.0, 43.0, -9.0}, {9.0, 46.0, -3.0}));
    glow.AddPair(Box({9.0, 34.0, -40.0}, {14.0, 37.0, -10.0}));
    glow.Add(Box({-10.0, 3.0, -97.0}, {10.0, 8.0, -92.0}));

    // Wing pods: an armoured wing with a blade leading edge at y 0, and an
    // outer nacelle ending in a red spike.
    const auto wingSection = [](double x, double front, double back, double half) {
        return Plane({{front, 0.0},
                      {front + 15.0, half},
                      {back - 10.0, half},
                      {back, 0.5 * half},
                      {back, -0.5 * half},
                      {back - 10.0, -half},
                      {front + 15.0, -half}},
                     kX * x, kZ, kY);
    };
    pod.AddPair(Loft({wingSection(25.0, -118.0, -25.0, 20.0), wingSection(140.0, -112.0, -40.0, 15.0)}, true, true));
    constexpr int kNacelleSides = 8;
    const double nacellePhase = kPi / kNacelleSides;
    const Ring spikeBase = Circle({155.0, 0.0, -130.0}, kZ, 9.0, kNacelleSides, nacellePhase);
    pod.AddPair(Loft({spikeBase, Circle({155.0, 0.0, -112.0}, kZ, 20.0, kNacelleSides, nacellePhase),
                      Circle({155.0, 0.0, -45.0}, kZ, 20.0, kNacelleSides, nacellePhase),
                      Circle({155.0, 0.0, -28.0}, kZ, 13.0, kNacelleSides, nacellePhase)},
                     false, true));
    glow.AddPair(Loft({{Vec{155.0, 0.0, -146.0}}, spikeBase}, false, false));
    // Tall fins on the nacelles, swept back, above and below.
    plate.AddPair(Extrude({{-100.0, 12.0}, {-70.0, 52.0}, {-56.0, 52.0}, {-58.0, 12.0}}, Vec{155.0, 0.0, 0.0}, kZ, kY,
                          kX, -3.0, 3.0));
    plate.AddPair(Extrude({{-96.0, -12.0}, {-74.0, -36.0}, {-64.0, -36.0}, {-60.0, -12.0}}, Vec{155.0, 0.0, 0.0}, kZ,
                          kY, kX, -3.0, 3.0));
    // Lights along the wings' leading edges.
    glow.AddPair(Slab({{40.0, -118.2}, {135.0, -113.3}, {135.0, -108.0}, {40.0, -113.0}}, -2.5, 2.5));

    // Missile racks where pods meet the hull, four warheads facing forward.
    plate.AddPair(Box({36.0, -6.0, -100.0}, {64.0, 28.0, -55.0}));
    for (const double x : {43.0, 57.0}) {
        for (const double y : {3.0, 18.0}) {
            missile.AddPair(Tube({x, y, -100.0}, {x, y, -110.0}, 4.5, 0.5, 6, false, true));
        }
    }

    // Laser turrets: a drum on the shoulder, a head with twin emitters
    // aimed forward and a glowing lens.
    turret.AddPair(Tube({45.0, 14.0, 15.0}, {45.0, 24.0, 15.0}, 12.0, 11.0, 8, false, true));
    turret.AddPair(Box({37.0, 24.0, 4.0}, {53.0, 32.0, 26.0}));
    turret.AddPair(Tube({41.0, 28.0, 4.0}, {41.0, 28.0, -18.0}, 2.2, 2.2, 6, false, true));
    turret.AddPair(Tube({49.0, 28.0, 4.0}, {49.0, 28.0, -18.0}, 2.2, 2.2, 6, false, true));
    lens.AddPair(Sphere({45.0, 28.0, 4.0}, 4.5, 10, 6));

    // Twin cannons low on the flanks, firing aft.
    cannon.AddPair(Box({44.0, -15.0, 30.0}, {62.0, 4.0, 66.0}));
    cannon.AddPair(Tube({50.0, -5.0, 60.0}, {50.0, -5.0, 82.0}, 4.5, 4.5, 8, false, false));
    cannon.AddPair(Tube({50.0, -5.0, 78.0}, {50.0, -5.0, 88.0}, 6.5, 6.5, 8, true, false));
    glow.AddPair(Disc({50.0, -5.0, 86.0}, kZ, 4.0, 8));

    // Engines at the tail, mouths toward +z: the exhaust leaves at z = 70.
    const Nozzle main = MakeNozzle({0.0, 5.0, 72.0}, 1.0, 20.0, 12.0, 12);
    nozzle.Add(main.shell);
    exhaust.Add(main.floor);
    const Nozzle side = MakeNozzle({32.0, -2.0, 70.0}, 1.0, 11.0, 10.0, 10);
    nozzle.AddPair(side.shell);
    exhaust.AddPair(side.floor);

    return {hull, pod, plate, glow, turret, lens, cannon, missile, nozzle, exhaust};
}

}  // namespace

std::vector<ModelDocument> BuildGameModels() {
    return {
        {"fighter1.mqo", Text(Fighter())}, {"enemy1.mqo", Text(Enemy1())}, {"enemy2.mqo", Text(Enemy2())},
        {"enemy3.mqo", Text(Enemy3())},    {"boss1.mqo", Text(Boss())},
    };
}
