#include "Corvane/Engine/SurroundPanner.h"

#include "Corvane/Engine/MasterOutputLayouts.h"

#include <algorithm>
#include <cmath>

namespace Corvane
{
namespace
{
constexpr float degToRad = 3.1415927f / 180.0f;
constexpr float halfPi = 1.5707964f;

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Vec3 unitVector(float azimuthDeg, float elevationDeg) noexcept
{
    const float a = azimuthDeg * degToRad;
    const float e = elevationDeg * degToRad;
    return {std::sin(a) * std::cos(e), std::sin(e), std::cos(a) * std::cos(e)};
}

Vec3 sub(Vec3 a, Vec3 b) noexcept
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float dot(Vec3 a, Vec3 b) noexcept
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) noexcept
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float wrapAzimuth(float azimuth) noexcept
{
    if (!std::isfinite(azimuth))
        return 0.0f;
    while (azimuth > 180.0f)
        azimuth -= 360.0f;
    while (azimuth < -180.0f)
        azimuth += 360.0f;
    return azimuth;
}

void panFlat(float (&gains)[12], const MasterLayoutDescriptor& layout, float azimuth) noexcept
{
    int order[12];
    float az[12];
    int count = 0;
    for (int i = 0; i < layout.channelCount && i < 12; ++i)
    {
        const auto& speaker = layout.speakers[i];
        if (speaker.isLfe || speaker.elevationDegrees > 0.0f)
            continue;
        // Stable insertion by azimuth.
        int at = count;
        while (at > 0 && az[at - 1] > speaker.azimuthDegrees)
        {
            az[at] = az[at - 1];
            order[at] = order[at - 1];
            --at;
        }
        az[at] = speaker.azimuthDegrees;
        order[at] = i;
        ++count;
    }
    if (count == 0)
        return;
    if (count == 1)
    {
        gains[order[0]] = 1.0f;
        return;
    }
    azimuth = wrapAzimuth(azimuth);
    int i = count - 1;
    int j = 0;
    bool rear = true;
    for (int k = 0; k + 1 < count; ++k)
        if (az[k] <= azimuth && azimuth <= az[k + 1])
        {
            i = k;
            j = k + 1;
            rear = false;
            break;
        }
    float span = az[j] - az[i];
    float t = azimuth - az[i];
    if (rear)
    {
        span += 360.0f;
        if (t < 0.0f)
            t += 360.0f;
    }
    float theta = 0.0f;
    if (span > 1e-6f)
        theta = std::clamp(t / span, 0.0f, 1.0f) * halfPi;
    gains[order[i]] += std::cos(theta);
    gains[order[j]] += std::sin(theta);
}

struct TriangulationTable
{
    SpeakerTriangulation layouts[masterLayoutCount];
    TriangulationTable() { buildSpeakerTriangulations(layouts); }
};
} // namespace

void SpeakerTriangulation::reset() noexcept
{
    count = 0;
    for (auto& triangle : triangles)
        triangle = SpeakerTriangle{};
}

void buildSpeakerTriangulations(SpeakerTriangulation (&table)[5]) noexcept
{
    for (int id = 0; id < masterLayoutCount; ++id)
    {
        auto& result = table[id];
        result.reset();
        const auto& layout = masterLayoutDescriptor(id);
        if (!layout.hasHeight)
            continue;
        int index[12];
        Vec3 v[12];
        int n = 0;
        Vec3 centroid;
        for (int c = 0; c < layout.channelCount && c < 12; ++c)
        {
            if (layout.speakers[c].isLfe)
                continue;
            index[n] = c;
            v[n] = unitVector(layout.speakers[c].azimuthDegrees, layout.speakers[c].elevationDegrees);
            centroid.x += v[n].x;
            centroid.y += v[n].y;
            centroid.z += v[n].z;
            ++n;
        }
        if (n == 0)
            continue;
        centroid = {centroid.x / static_cast<float>(n), centroid.y / static_cast<float>(n),
                    centroid.z / static_cast<float>(n)};
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                for (int k = j + 1; k < n; ++k)
                {
                    Vec3 normal = cross(sub(v[j], v[i]), sub(v[k], v[i]));
                    if (dot(normal, normal) < 1e-8f)
                        continue;
                    const Vec3 middle{(v[i].x + v[j].x + v[k].x) / 3.0f, (v[i].y + v[j].y + v[k].y) / 3.0f,
                                      (v[i].z + v[j].z + v[k].z) / 3.0f};
                    if (dot(normal, sub(middle, centroid)) < 0.0f)
                        normal = {-normal.x, -normal.y, -normal.z};
                    bool face = true;
                    for (int m = 0; m < n && face; ++m)
                        if (m != i && m != j && m != k && dot(normal, sub(v[m], v[i])) > 1e-4f)
                            face = false;
                    if (!face)
                        continue;
                    const float det = dot(v[i], cross(v[j], v[k]));
                    if (std::abs(det) < 1e-6f || result.count >= SpeakerTriangulation::maxTriangles)
                        continue;
                    auto& triangle = result.triangles[result.count++];
                    triangle.speakers[0] = index[i];
                    triangle.speakers[1] = index[j];
                    triangle.speakers[2] = index[k];
                    // Inverse of the matrix with rows v_i, v_j, v_k: columns are
                    // the cross products divided by the determinant.
                    const Vec3 c0 = cross(v[j], v[k]);
                    const Vec3 c1 = cross(v[k], v[i]);
                    const Vec3 c2 = cross(v[i], v[j]);
                    const float inv = 1.0f / det;
                    const Vec3 columns[3] = {c0, c1, c2};
                    for (int col = 0; col < 3; ++col)
                    {
                        triangle.inverse[0][col] = columns[col].x * inv;
                        triangle.inverse[1][col] = columns[col].y * inv;
                        triangle.inverse[2][col] = columns[col].z * inv;
                    }
                }
    }
}

const SpeakerTriangulation& speakerTriangulation(int layoutId) noexcept
{
    static const TriangulationTable table;
    return table.layouts[sanitizeMasterLayout(layoutId)];
}

void panDirectionGains(float (&gains)[12], int layoutId, float azimuthDeg, float elevationDeg) noexcept
{
    std::fill(std::begin(gains), std::end(gains), 0.0f);
    const auto& layout = masterLayoutDescriptor(layoutId);
    if (!layout.hasHeight)
    {
        panFlat(gains, layout, azimuthDeg);
        return;
    }
    float elevation = std::isfinite(elevationDeg) ? elevationDeg : 0.0f;
    elevation = std::clamp(elevation, 0.0f, 90.0f);
    // The row form below solves g1 l1 + g2 l2 + g3 l3 = d: g = d^T M^-1.
    const Vec3 d = unitVector(wrapAzimuth(azimuthDeg), elevation);
    const auto& table = speakerTriangulation(layoutId);
    float bestMin = -1e30f;
    float bestGains[3] = {};
    int best = -1;
    bool contained = false;
    for (int t = 0; t < table.count; ++t)
    {
        const auto& triangle = table.triangles[t];
        float g[3];
        for (int col = 0; col < 3; ++col)
            g[col] = d.x * triangle.inverse[0][col] + d.y * triangle.inverse[1][col] +
                     d.z * triangle.inverse[2][col];
        const float smallest = std::min({g[0], g[1], g[2]});
        if (smallest > bestMin)
        {
            bestMin = smallest;
            best = t;
            std::copy(g, g + 3, bestGains);
        }
        if (smallest >= -1e-4f)
        {
            contained = true;
            for (int s = 0; s < 3; ++s)
                gains[triangle.speakers[s]] += std::max(g[s], 0.0f);
        }
    }
    if (!contained && best >= 0)
        for (int s = 0; s < 3; ++s)
            gains[table.triangles[best].speakers[s]] += std::max(bestGains[s], 0.0f);
    float sum = 0.0f;
    for (int c = 0; c < layout.channelCount && c < 12; ++c)
        sum += gains[c] * gains[c];
    if (sum > 1e-12f)
    {
        const float scale = 1.0f / std::sqrt(sum);
        for (int c = 0; c < layout.channelCount && c < 12; ++c)
            gains[c] *= scale;
    }
}

void computeSurroundPanGains(SurroundPanGains& result, int layoutId, float azimuth, float elevation,
                             float width, float lfeSend) noexcept
{
    const auto& layout = masterLayoutDescriptor(layoutId);
    std::fill(std::begin(result.leftGains), std::end(result.leftGains), 0.0f);
    std::fill(std::begin(result.rightGains), std::end(result.rightGains), 0.0f);
    result.stereoPassthrough = false;
    result.channelCount = layout.channelCount;

    azimuth = wrapAzimuth(azimuth);
    width = std::isfinite(width) ? std::clamp(width, 0.0f, 180.0f) : 60.0f;
    lfeSend = std::isfinite(lfeSend) ? std::clamp(lfeSend, 0.0f, 1.0f) : 0.0f;
    elevation = layout.hasHeight && std::isfinite(elevation) ? std::clamp(elevation, 0.0f, 90.0f) : 0.0f;

    if (azimuth == 0.0f && elevation == 0.0f && width == 60.0f && lfeSend == 0.0f)
    {
        result.leftGains[0] = 1.0f;
        result.rightGains[1] = 1.0f;
        result.stereoPassthrough = true;
        return;
    }
    const float half = width * 0.5f;
    panDirectionGains(result.leftGains, layoutId, azimuth - half, elevation);
    panDirectionGains(result.rightGains, layoutId, azimuth + half, elevation);
    if (lfeSend > 0.0f)
        for (int c = 0; c < layout.channelCount && c < 12; ++c)
            if (layout.speakers[c].isLfe)
            {
                result.leftGains[c] += lfeSend * 0.5f;
                result.rightGains[c] += lfeSend * 0.5f;
            }
}

bool mixSurround(juce::AudioBuffer<float>& master, const juce::AudioBuffer<float>& source, int length,
                 int offset, const SurroundPanGains& gains, float gain) noexcept
{
    if (offset < 0 || source.getNumChannels() < 1)
        return false;
    const int n = std::min({master.getNumSamples() - offset, length, source.getNumSamples()});
    const int channels = std::min({master.getNumChannels(), gains.channelCount, 12});
    if (n <= 0 || channels <= 0)
        return false;
    const int right = source.getNumChannels() > 1 ? 1 : 0;
    for (int c = 0; c < channels; ++c)
    {
        if (gains.leftGains[c] != 0.0f)
            master.addFrom(c, offset, source, 0, 0, n, gains.leftGains[c] * gain);
        if (gains.rightGains[c] != 0.0f)
            master.addFrom(c, offset, source, right, 0, n, gains.rightGains[c] * gain);
    }
    return true;
}
} // namespace Corvane
