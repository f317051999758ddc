#pragma once
// A spelling dictionary: a set of words held as a letter tree, stored in the node file of
// SpellingDictionaryFile.h. Besides its words it keeps, in memory only, an ignore list and
// a change list (word to replacement).
//
// The tree that editing works on has each chain in ascending order of character code and
// no node with two parents; Save writes a compressed copy in which equal sub-trees are
// shared, and Load expands such a file back into a tree. Files are outside input: a file
// whose links run past its end, form a cycle, or expand beyond the limits below loads as
// an error with its reason and leaves the dictionary empty.

#include "recognition/SpellingDictionaryFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <unordered_map>
#include <vector>

class SpellingDict_Class : public QObject
{
    Q_OBJECT
public:
    using Node = SpellingDictionaryFile::Node;

    // Expansion of a file stops past this many nodes (a shared file can describe a tree far
    // larger than itself); words longer than kMaxWordLength are refused.
    static constexpr uint32_t kMaxExpandedNodes = 8'000'000;
    static constexpr int kMaxWordLength = 1000;

    explicit SpellingDict_Class(QObject* parent = nullptr);

    const QString& DictionaryName() const { return m_name; }
    void setDictionaryName(const QString& name) { m_name = name; }
    const QString& FilePath() const { return m_filePath; }
    // Stores the path; when the file exists, takes its base name as the name if there is
    // none yet and loads it.
    void setFilePath(const QString& path);
    [[nodiscard]] bool HasChanged() const { return m_hasChanged; }
    void setHasChanged(bool changed) { m_hasChanged = changed; }
    // A quiet dictionary logs what it cannot do and shows no message (the build's maker).
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // Sets the name and the file of a standard dictionary in the folder ("NONE" loads
    // nothing). The file is found without regard to letter case. "CUSTOM" without a file
    // starts a new, empty dictionary so that words can be added and saved to Custom.wdc.
    void LoadFromStandardDictionary(const QString& standardName, const QString& folder);
    // The file name of a standard dictionary name ("" for "NONE").
    static QString StandardFileName(const QString& standardName);

    // Loads the file of FilePath. False, with the reason in lastError(), when the file cannot
    // be read or is damaged: that is logged and (unless quiet) shown, naming the dictionary
    // and its file, and the dictionary is then empty.
    [[nodiscard]] bool Load();
    // The last Load failed: the file of FilePath is never saved over.
    [[nodiscard]] bool LoadFailed() const { return m_loadFailed; }
    // Writes the dictionary to targetPath ("" = FilePath), see the class comment. Refuses,
    // with a message, a dictionary that needs more nodes than the file's links can number,
    // and (logged) to write over the file of a failed Load; the file in place is replaced
    // only once the new one is written whole.
    [[nodiscard]] bool Save(const QString& targetPath = QString());
    [[nodiscard]] bool SaveToTextFile(const QString& textPath, bool convertAccents);
    [[nodiscard]] bool LoadFromTextFile(const QString& textPath, bool convertAccents);

    int32_t WordCount() const { return int32_t(m_wordList.size()); }
    const QStringList& WordList();
    [[nodiscard]] bool Contains(const QString& word, bool ignoreCase = true, bool includeIgnoreWords = true,
                                bool ignoreNumbers = true) const;
    // The node of the word's end below the chain from firstNode, or -1 (compareMode 1 ignores case).
    int64_t SearchNode(const QString& word, int position, uint32_t firstNode, int compareMode) const;
    void StartNew();
    // False (logged) for a word longer than kMaxWordLength or with a letter the file's
    // one-byte code page cannot hold.
    [[nodiscard]] bool AddWord(const QString& word, bool convertAccents = false);
    // The words added since the dictionary was loaded or started, in the order added.
    const QStringList& AddedWords() const { return m_added; }
    static QString ConvertFromAccents(const QString& text);
    static QString ConvertToAccents(const QString& text);
    void Clear();
    QStringList SuggestSimilarWords(const QString& word, bool ignoreCase = true) const;
    [[nodiscard]] bool Ignore(const QString& word, bool ignoreCase) const;
    void AddIgnoreWord(const QString& word) { m_ignore.append(word); }
    void ClearIgnoreWords() { m_ignore.clear(); }
    void AddChangeWord(const QString& from, const QString& to, bool ignoreCase);
    QString ChangeWord(const QString& from, bool ignoreCase) const;

    // The reason of the last failed Load or Save.
    const QString& lastError() const { return m_lastError; }
    // The tree: node k at index k (index 0 unused), the root at RootIndex() (0 = no nodes).
    const std::vector<Node>& nodes() const { return m_nodes; }
    uint32_t RootIndex() const { return m_root; }
    // The nodes Save writes: the tree with equal sub-trees shared, root last (index 0 unused).
    std::vector<Node> CompressedNodes();

Q_SIGNALS:
    void Loading(const QString& name);
    void Loaded(const QString& name);
    void Saving(const QString& name);
    void Saved(const QString& name);
    void Compressing(const QString& name, int pass);
    void Compressed(const QString& name);

private:
    uint32_t NewNode(QChar letter);
    // The walk's states already explored (chain and position -> the largest tolerance):
    // the same state again, or with less tolerance, offers nothing new.
    using SuggestionStates = std::unordered_map<uint64_t, int>;
    void SuggestWords(const QString& word, int position, const QString& prefix, uint32_t chain, int tolerance,
                      Qt::CaseSensitivity cs, QStringList& list, SuggestionStates& explored) const;
    // The length of the longest word (0 without words).
    int LongestWord() const;
    [[nodiscard]] bool writeFile(const QString& path, const QByteArray& bytes);
    void fail(const QString& procedure, const QString& reason);

    QString m_name;
    QString m_filePath;
    bool m_hasChanged = false;
    std::vector<Node> m_nodes;
    uint32_t m_root = 0;
    QStringList m_wordList;
    QStringList m_ignore;
    QStringList m_changeFrom;
    QStringList m_changeTo;
    QString m_lastError;
    bool m_quiet = false;
    bool m_loadFailed = false;
    QStringList m_added;
};
