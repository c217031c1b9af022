#include "draw/BaseCanvas.h"

#include "draw/BaseShape.h"

namespace quill::draw {

TBaseCanvas::TBaseCanvas(QObject* parent) : QObject(parent) {}

TBaseCanvas::~TBaseCanvas() = default;

void TBaseCanvas::SetModified(bool modified) {
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit ModifiedChanged(modified);
}

void TBaseCanvas::DeselectAll() {
    for (auto& s : m_shapes) {
        s->Selected = false;
        s->Focused = false;
    }
}

TBaseShape* TBaseCanvas::ShapeAt(int index) const {
    if (index < 0 || index >= ShapeCount())
        return nullptr;
    return m_shapes[static_cast<std::size_t>(index)].get();
}

TBaseShape* TBaseCanvas::AppendShape(std::unique_ptr<TBaseShape> shape) {
    shape->ListIndex = ShapeCount();
    m_shapes.push_back(std::move(shape));
    return m_shapes.back().get();
}

std::unique_ptr<TBaseShape> TBaseCanvas::TakeShape(int index) {
    if (index < 0 || index >= ShapeCount())
        return nullptr;
    auto it = m_shapes.begin() + index;
    std::unique_ptr<TBaseShape> shape = std::move(*it);
    m_shapes.erase(it);
    shape->ReleaseResources();
    return shape;
}

} // namespace quill::draw
