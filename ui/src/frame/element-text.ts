// Writing the text of an element that the page rewrites again and again (figures, status lines).
// An assignment to textContent puts a new text node in place of the old one even when the words
// are the same, and the web process was seen to hold on to the memory of the nodes it replaced
// while the page was shown: the dashboard's figures, rewritten every second, grew it by megabytes
// a minute. So an unchanged text is left alone and an element's one text node changes in place.

export function writeText(element: Node, text: string): void {
  const only = element.firstChild;
  // An emptied element loses its node, so that it still matches :empty.
  if (text !== "" && only !== null && only === element.lastChild && only instanceof Text) {
    if (only.data !== text) only.data = text;
    return;
  }
  if (element.textContent !== text) element.textContent = text;
}
