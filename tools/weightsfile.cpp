// Writing and reading a weight set as C++ source.
#include "tools/weightsfile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns a weight set into C++ source and reads it back, both through the flat int32_t view that
// weightArray gives. The writer walks weightFields in step with that array, putting field names
// only in comments. The reader blanks the comments and matches numbers to weights purely by
// position, so reordering the fields changes what an existing file means.
std::string numbers(const int32_t* values, int count, int perLine, const char* indent) {
    std::string text;
    char cell[16];
    for (int i = 0; i < count; ++i) {
        if (i % perLine == 0) text += indent;
        snprintf(cell, sizeof cell, "%4d,", (int)values[i]);
        text += cell;
        // A row ends after perLine values or at the last one: 10 values at 8 per line break after
        // i = 7 and i = 9.
        text += (i % perLine == perLine - 1 || i == count - 1) ? "\n" : " ";
    }
    return text;
}

// The text with comments blanked out, so that numbers in them do not count.
std::string withoutComments(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            // The search starts past the opening mark, so its star cannot also serve as the end of
            // the comment. An unclosed comment blanks the rest of the text.
            size_t end = out.find("*/", i + 2);
            end = end == std::string::npos ? out.size() : end + 2;
            while (i < end) out[i++] = ' ';
            // Steps back because the for loop's own increment follows.
            --i;
        }
    }
    return out;
}

}  // namespace

std::string weightsSource(const EvalWeights& weights, const char* name, const std::string& header) {
    std::string text = header;
    text += "#include \"eval/weights.h\"\n\nconst EvalWeights ";
    text += name;
    text += " = {\n";
    const int32_t* values = weightArray(weights);
    for (int f = 0; f < weightFieldCount; ++f) {
        const WeightField& field = weightFields[f];
        if (field.count == 1) {
            char line[96];
            snprintf(line, sizeof line, "    %d,   // %s\n", (int)values[0], field.name);
            text += line;
        } else {
            text += std::string("    // ") + field.name + "\n    {\n";
            text += numbers(values, field.count, 8, "        ");
            text += "    },\n";
        }
        values += field.count;
    }
    text += "};\n";
    return text;
}

bool parseWeightsSource(const std::string& text, EvalWeights& weights, std::string& reason) {
    std::string code = withoutComments(text);
    size_t at = code.find("EvalWeights");
    // A failed search passes npos along, so one test below covers all three.
    at = at == std::string::npos ? at : code.find('=', at);
    at = at == std::string::npos ? at : code.find('{', at);
    if (at == std::string::npos) {
        reason = "no \"EvalWeights NAME = {\" initializer";
        return false;
    }
    // Values go into a copy, so a failed parse leaves the caller's weights unchanged.
    EvalWeights parsed = weights;
    int32_t* values = weightArray(parsed);
    int depth = 0, count = 0;
    for (size_t i = at; i < code.size(); ++i) {
        char c = code[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Inner braces only move the depth; the brace matching the first one ends the scan,
            // and text after it is ignored.
            if (--depth == 0) break;
        } else if (c == '-' || isdigit((unsigned char)c)) {
            char* end = nullptr;
            long v = strtol(code.c_str() + i, &end, 10);
            if (end == code.c_str() + i || v < -100000 || v > 100000) {
                reason = "a value that is no number within -100000..100000";
                return false;
            }
            // Surplus numbers are counted but not stored, which keeps writes inside the array and
            // lets the message give the real total.
            if (count < weightCount) values[count] = (int32_t)v;
            ++count;
            // Stops on the number's last character: "-12," at i = 40 gives end 43 and i = 42, and
            // the loop then moves to the comma.
            i = (size_t)(end - code.c_str()) - 1;
        } else if (!isspace((unsigned char)c) && c != ',') {
            reason = std::string("unexpected '") + c + "' in the initializer";
            return false;
        }
    }
    if (depth != 0) {
        reason = "the initializer is not closed";
        return false;
    }
    if (count != weightCount) {
        reason = std::to_string(count) + " values where the set has " + std::to_string(weightCount);
        return false;
    }
    weights = parsed;
    return true;
}
