#include "draw/DateTimeFunctions.h"

namespace quill::draw {

QString EvaluateFunction(const QString& name) {
    return EvaluateFunction(name, QDateTime::currentDateTime());
}

QString EvaluateFunction(const QString& name, const QDateTime& at) {
    const QString key = name.toUpper();
    for (const auto& function : kDateTimeFunctions)
        if (key == QLatin1String(function.Name))
            // The time separator is ':' on this platform; the format is locale-free.
            return at.toString(QLatin1String(function.Format));
    return {};
}

} // namespace quill::draw
