# What the end-to-end scripts share. Sourced, not run; xvfb_session.sh sources it for those
# that use it.

# fail MESSAGE: FAIL and the message on stderr, with the script's $fail_context (its case) in
# brackets where it set one; then the script's fail_details, where it defines one, shows on
# stderr what it can of the state it failed in; and the script ends with status 1.
fail() {
  echo "FAIL${fail_context:+ ($fail_context)}: $*" >&2
  if declare -F fail_details >/dev/null; then
    fail_details >&2 || true
  fi
  exit 1
}
