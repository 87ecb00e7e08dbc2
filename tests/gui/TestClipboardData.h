#pragma once

// A text provider and receiver for drag-and-drop and clipboard tests.
#include "core/containers/TStdConstValueIterator.h"
#include "gui/dragdrop/ClipboardData.h"
#include "gui/dragdrop/IDragDrop.h"

#include <string>
#include <vector>

namespace Velk::Test {

class CTextProvider : public Velk::GUI::IClipboardDataProvider
{
public:
    explicit CTextProvider(std::string text) : text(std::move(text)) {}
    Velk::GUI::FormatNamesIterator* BuildSupportedTypesIterator() override
    {
        return new Velk::Containers::TStdConstValueIterator<std::vector<std::string>>(names);
    }
    bool SaveDataForType(Velk::System::IClipboard& clipboard, const char* formatName) override
    {
        ++saves;
        return std::string(formatName) == Velk::GUI::Win32::GetUnicodeTextFormatName() &&
               Velk::GUI::Win32::WriteUnicodeText(clipboard, text.c_str());
    }

    std::string text;
    std::vector<std::string> names{Velk::GUI::Win32::GetUnicodeTextFormatName()};
    int saves = 0;
};

class CTextReceiver : public Velk::GUI::IClipboardDataReceiver
{
public:
    Velk::GUI::FormatNamesIterator* BuildSupportedTypesIterator() override
    {
        return new Velk::Containers::TStdConstValueIterator<std::vector<std::string>>(names);
    }
    bool CanLoadData(Velk::System::IClipboard& clipboard) override
    {
        return Velk::GUI::Win32::HasUnicodeText(clipboard);
    }
    bool LoadData(Velk::System::IClipboard& clipboard) override
    {
        ++loads;
        Velk::Core::CCharString text;
        if (!Velk::GUI::Win32::ReadUnicodeText(clipboard, text))
            return false;
        received = text.GetString();
        return !fails;
    }

    std::vector<std::string> names{Velk::GUI::Win32::GetUnicodeTextFormatName()};
    std::string received;
    int loads = 0;
    bool fails = false;
};

} // namespace Velk::Test
