/*
 * Constructs the base element, setting only its author name.
 */
#include "ScreenObjects/Elements/QuorvinElement.h"

UQuorvinElement::UQuorvinElement()
{
    AuthorName = TEXT("HALVEX");
}
