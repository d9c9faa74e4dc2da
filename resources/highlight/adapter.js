// Adapts Highlight.js 11.12 to the application: flat token runs and the language list.
// Reads the emitter's token tree (an internal structure of that version of the library).
function varnikHighlight(code, language) {
    var result = language === "auto"
        ? hljs.highlightAuto(code)
        : hljs.highlight(code, { language: language, ignoreIllegals: true });
    var runs = [];
    var offset = 0;
    function walk(node, inherited) {
        if (typeof node === "string") {
            if (inherited !== "") {
                runs.push({ location: offset, length: node.length, scope: inherited });
            }
            offset += node.length;
            return;
        }
        var scope = inherited;
        if (typeof node.scope === "string" && node.scope.indexOf("language:") !== 0) {
            scope = node.scope;
        }
        var children = node.children || [];
        for (var i = 0; i < children.length; i++) {
            walk(children[i], scope);
        }
    }
    walk(result._emitter.rootNode, "");
    return runs;
}

function varnikLanguages() {
    return hljs.listLanguages().map(function (id) {
        var language = hljs.getLanguage(id);
        return { id: id, name: (language && language.name) ? language.name : id };
    });
}
