#pragma once
// platform::RawEnum with titles shown to the user. The table's rows carry titleEn and titleTr
// (and, where the enumeration has one, subtitleEn and subtitleTr); title() and subtitle() pass them
// through kelText, so English and Turkish come from the table and other languages from the
// catalogs. It lives in the kit because the language type does; see Platform/RawEnum.h for the
// table layout.

#include "KelKit/KelLanguage.h"
#include "Platform/RawEnum.h"

#include <string>

namespace kel {

template <class Derived, class Table> class KelTitledEnum : public platform::RawEnum<Derived, Table> {
public:
    using platform::RawEnum<Derived, Table>::RawEnum;

    std::string title(KelLanguage language) const {
        return kelText(this->row().titleEn, this->row().titleTr, language);
    }
    std::string subtitle(KelLanguage language) const requires requires { Table::rows[0].subtitleEn; }
    { return kelText(this->row().subtitleEn, this->row().subtitleTr, language); }
};

} // namespace kel
