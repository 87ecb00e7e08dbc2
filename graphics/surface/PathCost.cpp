#include "graphics/surface/PathCost.h"

#include <algorithm>
#include <cmath>

namespace Velk::Graphics {

namespace {

struct CPoint
{
    double x;
    double y;
};

class CPathWork
{
public:
    CPathWork(cairo_t* context, bool stroke)
        : m_stroke(stroke)
    {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        cairo_clip_extents(context, &x1, &y1, &x2, &y2);
        const CPoint corners[] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
        m_top = HUGE_VAL;
        m_bottom = -HUGE_VAL;
        for (CPoint corner : corners) {
            cairo_user_to_device(context, &corner.x, &corner.y);
            m_top = std::min(m_top, corner.y);
            m_bottom = std::max(m_bottom, corner.y);
        }
        if (!stroke)
            return;
        double wx = cairo_get_line_width(context);
        double wy = wx;
        cairo_user_to_device_distance(context, &wx, &wy);
        m_width = std::max(std::fabs(wx), std::fabs(wy));
        if (const int count = cairo_get_dash_count(context); count > 0) {
            double dashes[64];
            if (count <= 64) {
                cairo_get_dash(context, dashes, nullptr);
                double period = 0;
                for (int i = 0; i < count; ++i)
                    period += std::fabs(dashes[i]);
                double px = period;
                double py = 0;
                cairo_user_to_device_distance(context, &px, &py);
                m_dashPeriod = std::hypot(px, py);
                m_dashCount = count;
            } else {
                m_dashPeriod = 0;
                m_dashCount = count;
            }
        }
    }

    void Edge(CPoint from, CPoint to)
    {
        const double low = std::min(from.y, to.y) - m_width;
        const double high = std::max(from.y, to.y) + m_width;
        const double rows = std::max(0.0, std::min(high, m_bottom) - std::max(low, m_top)) + 1;
        if (!m_stroke) {
            m_work += rows;
            return;
        }
        // Two sides and the joins; each dash its own piece with its caps.
        m_work += 2 * rows + m_width;
        if (m_dashCount > 0) {
            const double length = std::hypot(to.x - from.x, to.y - from.y);
            const double pieces = m_dashPeriod > 0 ? length / m_dashPeriod * m_dashCount : length;
            m_work += pieces * 2 * (m_width + 2);
        }
    }

    double Work() const { return m_work; }

private:
    bool m_stroke;
    double m_top = 0;
    double m_bottom = 0;
    double m_width = 0;
    double m_dashPeriod = 0;
    int m_dashCount = 0;
    double m_work = 0;
};

double EstimateWork(cairo_t* context, bool stroke)
{
    if (!context)
        return 0;
    cairo_path_t* path = cairo_copy_path_flat(context);
    if (!path)
        return 0;
    CPathWork work(context, stroke);
    if (path->status == CAIRO_STATUS_SUCCESS) {
        CPoint start {0, 0};
        CPoint current {0, 0};
        bool open = false;
        // A fill closes every sub-path.
        const auto closeForFill = [&] {
            if (!stroke && open)
                work.Edge(current, start);
        };
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t& data = path->data[i];
            switch (data.header.type) {
            case CAIRO_PATH_MOVE_TO: {
                closeForFill();
                CPoint point {data.header.length > 1 ? path->data[i + 1].point.x : 0,
                              data.header.length > 1 ? path->data[i + 1].point.y : 0};
                cairo_user_to_device(context, &point.x, &point.y);
                start = current = point;
                open = true;
                break;
            }
            case CAIRO_PATH_LINE_TO: {
                CPoint point {data.header.length > 1 ? path->data[i + 1].point.x : 0,
                              data.header.length > 1 ? path->data[i + 1].point.y : 0};
                cairo_user_to_device(context, &point.x, &point.y);
                work.Edge(current, point);
                current = point;
                break;
            }
            case CAIRO_PATH_CLOSE_PATH:
                work.Edge(current, start);
                current = start;
                open = false;
                break;
            default:
                break;
            }
            if (data.header.length <= 0)
                break;
        }
        closeForFill();
    }
    cairo_path_destroy(path);
    return work.Work();
}

} // namespace

double EstimatePathFillWork(cairo_t* context)
{
    return EstimateWork(context, false);
}

double EstimatePathStrokeWork(cairo_t* context)
{
    return EstimateWork(context, true);
}

} // namespace Velk::Graphics
