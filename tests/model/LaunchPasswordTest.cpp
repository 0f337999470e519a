/*
 * Tests how LaunchPassword stores and checks a launch password. StoredForm turns a clear password
 * into a salted Argon2id string but keeps an existing hash, and Hash always hashes. Matches checks
 * an entry against a hash or an old clear value, folding case only for A-Z. IsUnreadable flags
 * damaged or out-of-range hash text. The tests build hashes, then cut, stretch or bit-flip them,
 * and check that such values open nothing and are never rehashed.
 */
#include "model/LaunchPassword.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchPassword, HashIsSaltedArgon2idAndNeverTheClearText) {
    const QString first = LaunchPassword::StoredForm(QStringLiteral("Sesame"));
    const QString second = LaunchPassword::StoredForm(QStringLiteral("Sesame"));
    EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(LaunchPassword::IsHash(first));
    EXPECT_FALSE(first.contains(QStringLiteral("Sesame"), Qt::CaseInsensitive));
    EXPECT_NE(first, second) << "each hash has its own salt";
    // The two hashes differ only by their salts, so each must still verify the same password.
    EXPECT_TRUE(LaunchPassword::Matches(QStringLiteral("Sesame"), first));
    EXPECT_TRUE(LaunchPassword::Matches(QStringLiteral("Sesame"), second));
}

TEST(LaunchPassword, CaseOfAsciiLettersOnlyIsIgnored) {
    const QString stored = LaunchPassword::StoredForm(QStringLiteral("Grüße Abc"));
    struct Case {
        const char16_t* entry;
        bool matches;
    };
    // Only A-Z and a-z are folded. "ß" never equals "SS" and "ü" never equals "Ü", so "GRüSSE ABC"
    // fails while "GRüßE aBC" passes. A shorter, empty or space-padded entry fails too.
    const Case cases[] = {
        {u"Grüße Abc", true},  {u"GRüSSE ABC", false}, {u"grüße abc", true}, {u"GRüßE aBC", true},
        {u"GRÜßE ABC", false},  // Ü is not one of A-Z
        {u"Grüße Ab", false},  {u"", false},           {u"Grüße Abc ", false},
    };
    for (const Case& c : cases) {
        const QString entry = QString::fromUtf16(c.entry);
        EXPECT_EQ(LaunchPassword::Matches(entry, stored), c.matches) << entry.toStdString();
    }
}

TEST(LaunchPassword, OldClearValuesStillMatchAndAreHashedWhenKept) {
    EXPECT_FALSE(LaunchPassword::IsHash(QStringLiteral("letmein")));
    // A stored value that is not a hash counts as an old clear password and gets the same A-Z case
    // folding as a hashed one.
    EXPECT_TRUE(LaunchPassword::Matches(QStringLiteral("LetMeIn"), QStringLiteral("letmein")));
    EXPECT_FALSE(LaunchPassword::Matches(QStringLiteral("letmeout"), QStringLiteral("letmein")));

    // Keeping an old clear value through StoredForm replaces it with a hash that still accepts any
    // A-Z casing of it.
    const QString kept = LaunchPassword::StoredForm(QStringLiteral("letmein"));
    ASSERT_TRUE(LaunchPassword::IsHash(kept));
    EXPECT_TRUE(LaunchPassword::Matches(QStringLiteral("LETMEIN"), kept));
    EXPECT_EQ(LaunchPassword::StoredForm(kept), kept) << "a hash is kept as it is";
}

TEST(LaunchPassword, EmptyPasswordMatchesOnlyAnEmptyEntry) {
    // An empty password is stored as empty, not hashed, and an empty stored value accepts only an
    // empty entry.
    EXPECT_EQ(LaunchPassword::StoredForm(QString()), QString());
    EXPECT_TRUE(LaunchPassword::Matches(QString(), QString()));
    EXPECT_FALSE(LaunchPassword::Matches(QStringLiteral("x"), QString()));

    // A typed empty password may be hashed as well; it still opens with an empty entry only.
    const QString hashedEmpty = LaunchPassword::Hash(QString());
    EXPECT_TRUE(LaunchPassword::Matches(QString(), hashedEmpty));
    EXPECT_FALSE(LaunchPassword::Matches(QStringLiteral("x"), hashedEmpty));
}

TEST(LaunchPassword, TypedValueThatLooksLikeAHashIsStillHashed) {
    const QString typed = QStringLiteral("$argon2id$not really");
    // Hash is called directly, so the text is hashed even though it starts with the Argon2id
    // prefix.
    const QString stored = LaunchPassword::Hash(typed);
    EXPECT_NE(stored, typed);
    EXPECT_TRUE(LaunchPassword::Matches(typed, stored));
}

TEST(LaunchPassword, DamagedOrExcessiveHashesMatchNothing) {
    const QString good = LaunchPassword::StoredForm(QStringLiteral("pw"));
    // The cases are the bare prefix, a truncated hash, a memory cost raised to 4 GiB, a huge
    // iteration count, and a valid hash followed by junk.
    const QString cases[] = {
        QStringLiteral("$argon2id$"),
        good.left(good.size() - 5),
        QString(good).replace(QStringLiteral("m=65536"), QStringLiteral("m=4194304")),  // 4 GiB
        QString(good).replace(QStringLiteral("t=2"), QStringLiteral("t=4000000000")),
        good + QString(200, QLatin1Char('A')),
    };
    for (const QString& stored : cases) {
        EXPECT_FALSE(LaunchPassword::Matches(QStringLiteral("pw"), stored)) << stored.toStdString();
        // Typing the stored text itself must fail as well, so a damaged hash is never compared as
        // if it were a clear password.
        EXPECT_FALSE(LaunchPassword::Matches(stored, stored)) << stored.toStdString();
    }
}

// A stored hash that damage changed must not pass for an old clear password,
// which anyone who can read it could type, nor be hashed as one at the next save.
TEST(LaunchPassword, AHashWithAFlippedBitIsNeverTakenForAClearPassword) {
    const QString good = LaunchPassword::StoredForm(QStringLiteral("pw"));
    ASSERT_FALSE(LaunchPassword::IsUnreadable(good));
    int unreadable = 0;
    for (qsizetype i = 0; i < good.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            QString damaged = good;
            // Flips one of the low eight bits of a single UTF-16 unit, giving eight damaged copies
            // per character.
            damaged[i] = QChar(char16_t(damaged[i].unicode() ^ (1u << bit)));
            const std::string where = "character " + std::to_string(i) + " bit " + std::to_string(bit);
            // Whatever the damage, StoredForm must return the text unchanged, so a save never
            // hashes a damaged value as a new password.
            EXPECT_EQ(LaunchPassword::StoredForm(damaged), damaged) << where;
            if (LaunchPassword::IsHash(damaged) && !LaunchPassword::IsUnreadable(damaged)) {
                continue;  // a digest changed into another well-formed one: it matches nothing, unnoticed
            }
            EXPECT_TRUE(LaunchPassword::IsUnreadable(damaged)) << where;
            EXPECT_FALSE(LaunchPassword::Matches(damaged, damaged)) << where;
            EXPECT_FALSE(LaunchPassword::Matches(QStringLiteral("pw"), damaged)) << where;
            ++unreadable;
        }
    }
    // More flips than characters must be caught, meaning on average more than one of each
    // character's eight flips.
    EXPECT_GT(unreadable, good.size());
}

TEST(LaunchPassword, ClearPasswordsAndHashesAreReadable) {
    // Clear text that only mentions Argon2 parameters, or starts with "$", is readable, and so are
    // real hashes, including the hash of an empty password.
    for (const QString& stored :
         {QString(), QStringLiteral("letmein"), QStringLiteral("$v=1"), QStringLiteral("m=5, t=3 and p=2 for argon"),
          LaunchPassword::Hash(QStringLiteral("x")), LaunchPassword::Hash(QString())}) {
        EXPECT_FALSE(LaunchPassword::IsUnreadable(stored)) << stored.toStdString();
    }
    // Hashes this program would never have written are refused as well.
    const QString good = LaunchPassword::StoredForm(QStringLiteral("pw"));
    for (const QString& stored : {QString(good).replace(QStringLiteral("m=65536"), QStringLiteral("m=4194304")),
                                  good + QStringLiteral("!"), QStringLiteral("$argon2id$")}) {
        EXPECT_TRUE(LaunchPassword::IsUnreadable(stored)) << stored.toStdString();
    }
}

}  // namespace
