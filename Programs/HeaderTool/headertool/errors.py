"""The one error type of the tool: a message tied to a header line."""


class HeaderError(Exception):
    """Raised for anything the tool cannot accept; printed as 'file:line: error: reason'."""

    def __init__(self, line, reason):
        super().__init__(reason)
        self.line = line
        self.reason = reason
