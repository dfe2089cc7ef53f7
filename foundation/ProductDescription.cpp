#include "foundation/ProductDescription.h"

namespace zevo
{

// Apart from the process controller, so that only the library's entry points need the product.
void installProductDescription()
{
    if (!getProductDescription())
        setProductDescription(createProductDescription());
}

} // namespace zevo
