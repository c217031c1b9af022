#pragma once
// Real, simple parts of a project for the tests: each writes a known text into its stream and
// keeps what it read back.

#include "project/BaseInfo.h"

#include <stdexcept>
#include <string>

namespace quill::project::test {

class TextPart : public TProjectDataPart {
public:
    explicit TextPart(std::string text = {}) : Text(std::move(text)) {}

    void SaveToStream(TStgStream& stream) override {
        if (FailAfter >= 0) {
            stream.WriteBytes(Text.substr(0, static_cast<std::size_t>(FailAfter)));
            throw std::runtime_error("the part failed while writing");
        }
        stream.WriteBytes(Text);
    }
    void LoadFromStream(TStgStream& stream) override {
        Loaded = stream.ReadAllBytes();
        ++LoadCount;
    }
    bool Modified() const override { return IsModified; }
    void ClearModified() override { IsModified = false; }
    void ConnectQuery(const QString& connectionString, const QString& sqlText) override {
        Connections.push_back({connectionString, sqlText});
    }

    std::string Text;
    std::string Loaded;
    int LoadCount = 0;
    bool IsModified = true;
    int FailAfter = -1; // >= 0: write that many bytes, then throw
    std::vector<std::pair<QString, QString>> Connections;
};

} // namespace quill::project::test
