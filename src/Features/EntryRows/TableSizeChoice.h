#pragma once

namespace varnik {

// The size of a table chosen in the insertion menu: 1 to 100 rows and 1 to 20 columns.
struct TableSizeChoice {
    static constexpr int maximumRows = 100;
    static constexpr int maximumColumns = 20;

    int rows = 3;
    int columns = 3;

    bool isValid() const {
        return rows >= 1 && rows <= maximumRows && columns >= 1 && columns <= maximumColumns;
    }
};

} // namespace varnik
