/// Where Notion's hosted MCP service and its OAuth endpoints live, and the web domains of its pages.

export const MCP_ORIGIN = 'https://mcp.notion.com'
export const REGISTER_URL = `${MCP_ORIGIN}/register`
export const AUTH_URL = `${MCP_ORIGIN}/authorize`
export const TOKEN_URL = `${MCP_ORIGIN}/token`
// Notion takes revocations on the token path; it has no path of its own for them.
export const REVOKE_URL = TOKEN_URL
export const MCP_URL = `${MCP_ORIGIN}/mcp`

/// The name this app registers itself under and describes itself with in the MCP handshake.
export const CLIENT_NAME = 'Orvane Note'

/// The workspace page domain, the published-site domain and the company domain.
export const NOTION_PAGE_DOMAIN = 'notion.so'
export const NOTION_SITE_DOMAIN = 'notion.site'
export const NOTION_COMPANY_DOMAIN = 'notion.com'
export const NOTION_WEB_DOMAINS = [NOTION_PAGE_DOMAIN, NOTION_SITE_DOMAIN, NOTION_COMPANY_DOMAIN] as const
export const NOTION_CANONICAL_HOST = `www.${NOTION_PAGE_DOMAIN}`
