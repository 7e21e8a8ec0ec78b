/// jsdom has no layout; CodeMirror measures ranges, which only need to answer. Imported for its effect
/// by every test that mounts an editor, directly or inside a board.
const emptyRects = () => Object.assign([], { item: () => null }) as unknown as DOMRectList
Range.prototype.getClientRects ??= emptyRects
Range.prototype.getBoundingClientRect ??= () => new DOMRect()
