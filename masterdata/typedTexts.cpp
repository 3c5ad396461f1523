/*
 * Converts typed texts to Big5, giving the refusal message for a character Big5 cannot hold;
 * storeTypedTexts converts every text first and only then points each field at a copy kept in the
 * buffer.
 */
#include "typedTexts.h"

#include "Big5Text.h"

std::optional<std::string> typedBig5(const QString& text, QString* why)
{
    std::string bad;
    auto b = toBig5(text.toStdString(), &bad);
    if (!b && why)
        *why = QString::fromStdString(big5RefusalMessage(bad));
    return b;
}

bool storeTypedTexts(const std::vector<std::pair<const char**, QString>>& fields, queltBuffer& texts, QString* why)
{
    std::vector<std::string> big5;
    big5.reserve(fields.size());
    for (const auto& [field, typed] : fields) {
        auto b = typedBig5(typed, why);
        if (!b)
            return false;
        big5.push_back(std::move(*b));
    }
    for (size_t i = 0; i < fields.size(); ++i)
        *fields[i].first = texts.store(big5[i].c_str());
    return true;
}
